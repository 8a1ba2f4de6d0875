/*
 * Supplies the base's class-name text, for records that keep the default.
 */
#include "codec/TteStructBase.h"

namespace sdkzif
{

std::string TteStructBase::getClassName() const
{
    return "zif::TteStructBase";
}

}  // namespace sdkzif
