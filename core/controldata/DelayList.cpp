/*
 * Builds the list by stepping from the minimum to the maximum, checking after each entry whether
 * the rest would make the list too long.
 */
#include "core/controldata/DelayList.h"

#include "core/settings/SettingsInfoClass.h"
#include "platform/Numbers.h"

namespace lumi {

namespace {

// The coarser step for a long list, by the value reached; 0 keeps the step.
double coarserStep(double value) {
    static constexpr struct {
        double from, step;
    } kSteps[] = {{5000000, 1000000}, {1000000, 500000}, {500000, 100000}, {100000, 50000},
                  {50000, 10000},     {10000, 5000},     {5000, 1000},     {1000, 500},
                  {200, 100},         {50, 10},          {10, 5}};
    // The rows run from the largest bound down, so the first match is the right one: 1900 passes
    // 5000 and stops at 1000, giving a step of 500.
    for (const auto& s : kSteps)
        if (value >= s.from) return s.step;
    return 0;
}

}  // namespace

std::vector<std::string> DelayListEntries(double minimumMs, double maximumMs, double stepMs) {
    double step = stepMs;
    if (step == 0) step = 1;
    if (step < 0) step = 500;
    std::vector<std::string> entries;
    double value = minimumMs;
    for (;;) {
        entries.push_back(formatNumber(value / 1000.0));
        if (value >= maximumMs) break;
        const double count = static_cast<double>(entries.size());
        // Estimates the final length at the current step. For 0 to 100000 by 100, the 20th entry
        // is 1900 and the estimate is 981 + 20 = 1001, so the step becomes 500.
        if (entries.size() >= 20 && (maximumMs - value) / step + count > 500) {
            if (const double coarser = coarserStep(value); coarser > 0) step = coarser;
        }
        value += step;
        // Makes the maximum itself the last entry: with a maximum of 1000 and a step of 300, 900
        // is followed by 1000.
        if (value > maximumMs) value = maximumMs;
    }
    return entries;
}

void FillDelayList(IListBox& list, const SettingsInfoClass& settings) {
    list.Clear();
    for (const auto& entry :
         DelayListEntries(settings.DelayMinimum(), settings.DelayMaximum(), settings.DelayStep()))
        list.AddItem(entry);
}

}  // namespace lumi
