// Decodes arbitrary bytes as records: a record at the top level (as an event body or a cached
// blob), the same record nested at tag 0, and a record that nests itself as deep as the input
// asks. Only the decode exceptions may come out; anything else (a crash, another exception, a
// leak, an allocation beyond the input's size) is a fault.
#include <cstddef>
#include <cstdint>

#include "../tests/codec/TteSampleRecords.h"
#include "codec/TteException.h"
#include "codec/TteReader.h"

namespace
{

template <typename Decode>
void decodeGuarded(const uint8_t* data, size_t size, Decode decode)
{
    sdkzif::TteReader reader(reinterpret_cast<const char*>(data), size);
    try
    {
        decode(reader);
    }
    catch (const sdkzif::TteDecodeException&)
    {
        // Malformed input is refused; that is the expected outcome for most inputs.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decodeGuarded(data, size, [](sdkzif::TteReader& reader) {
        tte_sample::SampleRecord record;
        record.readFrom(reader);
    });
    decodeGuarded(data, size, [](sdkzif::TteReader& reader) {
        tte_sample::SampleRecord record;
        reader.read(record, 0, true);
    });
    decodeGuarded(data, size, [](sdkzif::TteReader& reader) {
        tte_sample::SampleNode node;
        node.readFrom(reader);
    });
    decodeGuarded(data, size, [](sdkzif::TteReader& reader) {
        // Stepping over whatever the input holds, as a reader does with unknown fields.
        while (reader.getPosition() < reader.getLength())
            reader.skipOneField();
    });
    return 0;
}
