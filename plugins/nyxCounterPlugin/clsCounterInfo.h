#pragma once

// What the counters plug-in knows of a display's sixteen counters: a
// definition per counter (definition index = counter number - 1), a control
// setting per counter plus the universal one (control index = counter
// number; 0 is the universal setting), and the flag that sends the universal
// setting for all. Kept in "CounterPLG"/"COUNTERDEFn" and "COUNTERCTLn".

#include <array>
#include <cstdint>

namespace lumi {

class clsCounterInfo {
  public:
    bool UseOneSettingForAllCTLS() const { return useUniversal_; }
    void UseOneSettingForAllCTLS(bool v) { useUniversal_ = v; }

    // Definitions, index 0..15 (VbError 9 outside).
    uint8_t Operation(int16_t i) const { return def(i).operation; }
    void Operation(int16_t i, uint8_t v) { def(i).operation = v; }
    uint8_t Frequency(int16_t i) const { return def(i).frequency; }
    void Frequency(int16_t i, uint8_t v) { def(i).frequency = v; }
    uint8_t Clear_Mode(int16_t i) const { return def(i).clearMode; }
    void Clear_Mode(int16_t i, uint8_t v) { def(i).clearMode = v; }
    uint8_t Format_Mode(int16_t i) const { return def(i).formatMode; }
    void Format_Mode(int16_t i, uint8_t v) { def(i).formatMode = v; }
    int16_t IncDecVal(int16_t i) const { return def(i).incDecVal; }
    void IncDecVal(int16_t i, int16_t v) { def(i).incDecVal = v; }
    int16_t Auto_Reload(int16_t i) const { return def(i).autoReload; }
    void Auto_Reload(int16_t i, int16_t v) { def(i).autoReload = v; }
    // Kept as 32 bits; read narrowed to 16 bits (clamped to its range).
    int16_t Start_Value(int16_t i) const;
    void Start_Value(int16_t i, int16_t v) { def(i).startValue = v; }
    int32_t StopValue(int16_t i) const { return def(i).stopValue; }
    void StopValue(int16_t i, int32_t v) { def(i).stopValue = v; }
    bool OverWrite(int16_t i) const { return def(i).overWrite; }
    void OverWrite(int16_t i, bool v) { def(i).overWrite = v; }

    // Control settings, index 0..16 (VbError 9 outside).
    uint8_t Status(int16_t i) const { return ctl(i).status; }
    void Status(int16_t i, uint8_t v) { ctl(i).status = v; }
    uint8_t Color(int16_t i) const { return ctl(i).color; }
    void Color(int16_t i, uint8_t v) { ctl(i).color = v; }
    uint8_t Blink(int16_t i) const { return ctl(i).blink; }
    void Blink(int16_t i, uint8_t v) { ctl(i).blink = v; }
    uint8_t Inverse(int16_t i) const { return ctl(i).inverse; }
    void Inverse(int16_t i, uint8_t v) { ctl(i).inverse = v; }

    // Loads every field; a value that does not convert leaves its field as it was.
    void ReadCounters();
    // Writes all 213 values.
    void SaveCounters() const;

  private:
    struct Definition {
        uint8_t operation = 0, frequency = 0, clearMode = 0, formatMode = 0;
        int16_t incDecVal = 0, autoReload = 0;
        int32_t startValue = 0, stopValue = 0;
        bool overWrite = false;
    };
    struct Control {
        uint8_t status = 0, color = 0, blink = 0, inverse = 0;
    };
    const Definition& def(int16_t i) const;
    Definition& def(int16_t i);
    const Control& ctl(int16_t i) const;
    Control& ctl(int16_t i);

    std::array<Definition, 16> definitions_{};
    std::array<Control, 17> controls_{};
    bool useUniversal_ = false;
};

}  // namespace lumi
