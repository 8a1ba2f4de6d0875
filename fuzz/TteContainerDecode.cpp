// Decodes arbitrary bytes as each container form that records hold: lists of numbers, strings,
// bools and records, maps with int and string keys, containers of containers, byte blocks. Each
// form is read as a required field at tag 0 and as an optional one at tag 5 (which first steps
// over the lower fields). Only the decode exceptions may come out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../tests/codec/TteSampleRecords.h"
#include "codec/TteException.h"
#include "codec/TteReader.h"

namespace
{

template <typename Container>
void decodeAs(const uint8_t* data, size_t size)
{
    for (uint8_t tag : {uint8_t(0), uint8_t(5)})
    {
        Container container{};
        sdkzif::TteReader reader(reinterpret_cast<const char*>(data), size);
        try
        {
            reader.read(container, tag, tag == 0);
        }
        catch (const sdkzif::TteDecodeException&)
        {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decodeAs<std::vector<int32_t>>(data, size);
    decodeAs<std::vector<int64_t>>(data, size);
    decodeAs<std::vector<double>>(data, size);
    decodeAs<std::vector<bool>>(data, size);
    decodeAs<std::vector<std::string>>(data, size);
    decodeAs<std::vector<tte_sample::SampleItem>>(data, size);
    decodeAs<std::vector<std::vector<int32_t>>>(data, size);
    decodeAs<std::vector<char>>(data, size);
    decodeAs<std::map<int32_t, bool>>(data, size);
    decodeAs<std::map<int32_t, int64_t>>(data, size);
    decodeAs<std::map<int32_t, tte_sample::SampleItem>>(data, size);
    decodeAs<std::map<int32_t, std::map<int32_t, int64_t>>>(data, size);
    decodeAs<std::map<std::string, bool>>(data, size);
    decodeAs<std::map<std::string, double>>(data, size);
    decodeAs<std::map<std::string, std::string>>(data, size);
    decodeAs<std::map<std::string, tte_sample::SampleItem>>(data, size);
    decodeAs<std::map<std::string, std::vector<std::string>>>(data, size);
    decodeAs<std::map<std::string, std::map<std::string, tte_sample::SampleItem>>>(data, size);
    decodeAs<std::string>(data, size);
    decodeAs<float>(data, size);
    return 0;
}
