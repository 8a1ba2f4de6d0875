#pragma once
// The event: a numbered envelope around one record, the unit that the transport, the engine, the
// data services and the timer exchange. Events live on the heap and travel as
// sdkzif::TC_AutoPtr<ryn::Event>; every event object is a typed event (EventInheritImp.h) that
// adds its payload record to this base.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "records/ryn/EventInfo.h"
#include "util/TC_AutoPtr.h"
#include "util/TC_HandleBase.h"
#include "util/TC_Logger.h"

namespace ryn {

class Event : public sdkzif::TC_HandleBase {
public:
    // A default header (eName 1) with the tag set.
    explicit Event(const std::string& tag);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() override;

    // The base forms code the header alone; a typed event codes its whole event body.
    virtual std::vector<char> encode() const;
    virtual void decode(const char* data, size_t length);

    int32_t getEventId() const { return header.eName; }
    // The name of the id (EventFactory::idToName).
    std::string getEventName() const;
    std::string getTag() const { return header.tag; }
    void setTag(const std::string& tag) { header.tag = tag; }
    void setUserId(const std::string& userId) { header.userId = userId; }
    std::string getResName() const { return header.resName; }
    void setResName(const std::string& resName) { header.resName = resName; }
    void setSendTime(int64_t sendTime) { header.sendTime = sendTime; }
    const EventInfo& getEventInfo() const { return header; }

    // For log lines: the event's name directly followed by the header's JSON text.
    std::string toString() const;

    // The request id of a response's EVRsp part, else of a request's EVReq part, else "".
    std::string getReqId() const;
    // True for request and response events (and the basic events 4 and 5).
    bool isReqOrRsp() const;
    // The result code and message of a response; std::bad_cast for any other event.
    int32_t getRspRet() const;
    std::string getRspMsg() const;

    // The event's record of type T (a reference into the event). On an event that carries no T
    // the failure is logged at ERROR level and rethrown as a std::runtime_error with the same
    // text.
    template <typename T>
    T& getObject();
    // Copies the value into the event's record of type T, precision byte included; failures as
    // getObject, and the event is left unchanged.
    template <typename T>
    void setObject(const T& value);

protected:
    EventInfo header;

private:
    // The static class name of T ("algo.Quote") for the failure line; records without one give
    // their class-name text with "." for "::".
    template <typename T>
    static std::string staticClassNameOf();
};

using EventPtr = sdkzif::TC_AutoPtr<Event>;

namespace detail {

template <typename T, typename = void>
struct HasStaticClassName : std::false_type {};
template <typename T>
struct HasStaticClassName<T, std::void_t<decltype(T::className())>> : std::true_type {};

// "ev::EVSubscribe" -> "ev.EVSubscribe".
std::string dottedClassName(const std::string& classNameText);

}  // namespace detail

template <typename T>
std::string Event::staticClassNameOf() {
    if constexpr (detail::HasStaticClassName<T>::value) {
        return T::className();
    } else {
        return detail::dottedClassName(T().getClassName());
    }
}

template <typename T>
T& Event::getObject() {
    try {
        return dynamic_cast<T&>(*this);
    } catch (const std::exception& error) {
        KLOG_ERROR("Event::getObject, event:" << getEventName() << ",class:" << staticClassNameOf<T>()
                                              << ", error:" << error.what());
        throw std::runtime_error(error.what());
    }
}

template <typename T>
void Event::setObject(const T& value) {
    try {
        dynamic_cast<T&>(*this) = value;
    } catch (const std::exception& error) {
        KLOG_ERROR("Event::setObject, event:" << getEventName() << ",class:" << staticClassNameOf<T>()
                                              << ", error:" << error.what());
        throw std::runtime_error(error.what());
    }
}

}  // namespace ryn
