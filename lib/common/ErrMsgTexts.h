#pragma once

#include <vector>

namespace ryn
{

// One code's fixed messages. Both texts are UTF-8; the English ones are plain ASCII.
struct ErrMsgText
{
    int code;
    const char* english;
    const char* chinese;
};

// The messages the system registers for its error codes, ascending by code, one row per code.
const std::vector<ErrMsgText>& fixedErrMsgTexts();

} // namespace ryn
