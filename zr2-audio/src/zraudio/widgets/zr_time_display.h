#pragma once

#include "zraudio/widgets/time_components.h"
#include "zr/controls/zr_label.h"
#include "zr/resource/property/enum_info.h"

namespace zr {

// A label showing a time in seconds in one of nine formats. The text
// follows the value and cannot be set; it is rebuilt only when the shown
// text would change, so a new time may arrive every frame.
class ZRTimeDisplay : public ZRLabel {
    ZR_TYPED_OBJECT(ZRTimeDisplay, ZRLabel)

public:
    using Format = TimeFormat;

    ZRTimeDisplay();
    ~ZRTimeDisplay() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    void onInflate(const InflateInfo& info) override;
    void setValue(int value) override { setTime(value); }
    int getValue() const override { return int(time); }
    void setValueDouble(double value) override { setTime(value); }
    double getValueDouble() const override { return time; }
    // The text is always the formatted time.
    void setText(const qk::ImmutableString&) override {}
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    void setTime(double seconds);
    void setFormat(Format value);
    Format getFormat() const { return format; }

private:
    void showTime(const TimeComponents& parts);

    double time = 0.0;
    Format format = Format::MSms;
};

template <> struct EnumInfoDef<TimeFormat> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "HM"}, {0, 1, "HMS"}, {0, 2, "HMSms"}, {0, 3, "M"}, {0, 4, "MS"},
                                              {0, 5, "MSms"}, {0, 6, "S"}, {0, 7, "Sms"}, {0, 8, "ms"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
