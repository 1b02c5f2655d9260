#pragma once
// The limits a command's operands keep, each in one place: the check refuses
// a command that breaks one, and the parameter frames refuse an entry that
// would, in the same words.
//
//   if (!CommandRule::MotorSpeed.contains(value))
//       refuse(CommandRule::MotorSpeedRefusal);

#include "model/ValueRange.h"
#include "model/Variant.h"

#include <cmath>
#include <optional>

namespace CommandRule {
// A number written for an operand, as a frame takes it typed and the compile
// takes it from a file: a whole number in digits, with an optional leading
// minus and blanks around it; nullopt for anything else (a text, a fraction,
// a blank or a lone minus). The compile asks this of every operand it reads,
// so it reads in place what it can.
inline std::optional<double> WholeNumber(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    const QStringView t = text.sliced(begin, end - begin);
    if (const std::optional<double> n = vb::PlainWholeNumber(t))
        return n;
    // More digits than a double holds exactly: read as Val reads them.
    bool digits = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            digits = true;
        else if (!(t[i] == QLatin1Char('-') && i == 0))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    return vb::Val(t.toString());
}
inline std::optional<double> WholeNumber(const QString& text) { return WholeNumber(QStringView(text)); }
inline std::optional<double> WholeNumber(const Variant& value)
{
    if (value.isText())
        return WholeNumber(QStringView(value.text()));
    // A whole number under 1e15 is written as its digits (vb::numberText).
    if (value.isNumber()) {
        const double d = value.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return double(qint64(d));
    }
    return WholeNumber(value.toString());
}
// The refusal of an operand that is no number of its range.
inline constexpr char InvalidValue[] = "Invalid value";

// A motor's speed (M_SETPWR): typed, named, or a random number's upper limit.
inline constexpr ValueRange MotorSpeed{0, 7};
inline constexpr char MotorSpeedRefusal[] = "Speed must be between 0 to 7";
// The display the brick shows (G_DISPLAY).
inline constexpr ValueRange Display{0, 6};
inline constexpr char DisplayRefusal[] = "RCX display must be between 0 to 6";
// What goes to the brick as a byte: a message (L_SENDMESS), a loop's random count.
inline constexpr ValueRange Byte{0, 255};
// What the brick holds in a short.
inline constexpr ValueRange Short{-32768, 32767};
// The transmitter's range (G_TXPOWER): 0 short, 1 long.
inline constexpr ValueRange TransmitPower{0, 1};
// The brick's clock (G_WATCH).
inline constexpr ValueRange Hours{0, 23};
inline constexpr ValueRange Minutes{0, 59};
// A command's wait in hundredths of a second, a short; also a random wait's
// upper limit.
inline constexpr double MaxWait = 32767;
inline constexpr char TooMuchTime[] = "Too much time";
inline constexpr char NegativeTime[] = "Time can't be negative!";
// A tone's duration goes as a byte of hundredths.
inline constexpr double MaxToneDuration = 255;
inline constexpr char ToneTooLong[] = "Sound duration can't be more then 2.55 seconds";
}  // namespace CommandRule
