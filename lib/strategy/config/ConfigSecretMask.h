#pragma once
// Hides the login secrets of a configuration text before the text is shown (in an error message,
// a log line or on the Python side). The text may be malformed JSON, so it is scanned as text.
#include <string>

namespace ryn {

// `text` with the value of every "passwd" and "token" member replaced by "***". A member is the
// key, optionally closed by a quote, optional blanks and comments, ':' and the value: a quoted
// text (to its closing quote), an object or array (to its matching bracket) or a bare word (to
// the next ',', '}', ']' or line end). A value that runs to the end of the text is hidden to the
// end. Keys are recognised after decoding their escapes ("p\u0061sswd"). Where a key stands as
// a member name but no ':' follows it (a missing colon, '=' in its place), its value cannot be
// delimited: everything from the key to the end of the line on which the value begins is hidden.
std::string maskConfigSecrets(const std::string& text);

}  // namespace ryn
