#pragma once
// The body of one report to the reporting service: a one-line JSON object with seven string members in a
// fixed order, plain ASCII only.

#include <string>
#include <string_view>

namespace hexheal {

struct ReportFields {
    std::string_view EventName;
    std::string_view ClientID;
    std::string_view DeviceType;
    std::string_view Info1;
    std::string_view Info2;
    std::string_view Info3;
    std::string_view EEE;
};

// {"EventName":"...","ClientID":"...","DeviceType":"...","Info1":"...","Info2":"...","Info3":"...","EEE":"..."}
// with no white space outside the values. Each value is escaped as a JSON string (quotation mark, reverse
// solidus, every control character below U+0020) and then every non-ASCII character becomes one "?".
std::string buildReportBody(const ReportFields& fields);

// Appends `value` to `out` as the inside of a JSON string: escaped, then reduced to ASCII. The text is
// read as UTF-8; one whole character outside ASCII (all of its bytes) becomes one "?", and so does any
// byte that is not part of a well-formed UTF-8 sequence.
void appendReportValue(std::string& out, std::string_view value);

}  // namespace hexheal
