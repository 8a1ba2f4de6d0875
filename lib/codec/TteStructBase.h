#pragma once

#include <cstdint>
#include <string>

#include "codec/TteLimits.h"

namespace sdkzif
{

// Base of every encoded record (the generated algo records, the event header and payloads).
//
// It holds the record's precision byte: the largest decimal precision among the compressed
// numbers the record's own fields arrived with (255 when none). A record writes its floating
// fields back compressed at that precision, so a decoded record is forwarded in the form it came in,
// while a record built locally (255) writes plain IEEE-754 values.
//
// readFrom / writeTo are NOT virtual members of this base: each record class defines them as
// ordinary members, and the reader's and writer's record templates call them by static type
// (see TteReader.h and TteWriter.h for the contract).
class TteStructBase
{
public:
    TteStructBase() = default;
    TteStructBase(const TteStructBase&) = default;
    TteStructBase& operator=(const TteStructBase&) = default;
    virtual ~TteStructBase() = default;

    // The record's class-name text, such as "algo::Quote".
    virtual std::string getClassName() const;

    uint8_t precision = kTteNoPrecision;
};

}  // namespace sdkzif
