#pragma once

// For timing the start from outside the process: with ZUV_REPORT_START in the environment, the app
// writes "home complete" on its standard output once the home screen has every section in. Nothing
// else reads it; the app behaves the same either way.
class StartReport {
public:
    static constexpr const char* VARIABLE = "ZUV_REPORT_START";
    static constexpr const char* HOME_COMPLETE = "home complete";

    static void homeComplete();
};
