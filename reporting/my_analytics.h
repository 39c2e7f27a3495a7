#pragma once
// The reporting client: posts one small JSON report per call to the maker's reporting service.
//
// Fire and forget: nothing is queued, retried or stored and the game never waits for the answer. The
// outcome is one plain log line per report: the request's error text, or "Form upload complete! Status
// Code: " and the status. With no reporting address in the settings nothing is sent, and one plain log
// line says so the first time in a run. Reports dropped because too many requests are waiting for an answer are
// logged one line a second at most, each line counting the drops it stands for.

#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/routine.h"

namespace hexheal {

class MyAnalyticsCls : public hx::Component {
public:
    // Returns the routine that sends the report and waits for its end; start it on the caller's own
    // component, so it ends with the caller's scene:
    //   startRoutine(MyAnalyticsServer->postWebRequest("Puzzle Won", "12", "3", ""));
    // The request leaves when the routine starts; stopping the routine early does not call it back.
    hx::Routine postWebRequest(std::string EventName, std::string Info1, std::string Info2, std::string Info3);

    // The "DeviceType" text: the name of the application-wide platform value. Until the application
    // state provides it, every report says "Android_IOS", the value every scene sets. The source is set
    // for the current engine's run (there must be one); a new engine starts without.
    static void setDeviceTypeSource(std::function<std::string()> source);
    static std::string deviceType();
};

}  // namespace hexheal
