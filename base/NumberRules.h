#pragma once
// How numbers are read from text, rounded and written.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace mw {

struct LeadingNumber {
    double value = 0.0;
    bool overflow = false; // the number is too large for a double
};

// The leading number of a text: blanks, tabs and line feeds anywhere are skipped; then
// sign, digits, point, digits, exponent (E or D) as far as they go. No number gives 0.
LeadingNumber leadingNumber(QByteArrayView text);

// Halves go to the even neighbour. Raises Overflow when the result does not fit 32 bits.
qint32 roundToInt32(double value);

// leadingNumber then roundToInt32; raises Overflow for a number too large for a double too.
qint32 wholeNumberOf(QByteArrayView text);

// "0.250": three decimals (halves to even), a point, at least one leading digit.
QByteArray threeDecimalForm(double value);

// The three-decimal form of the text's leading number; nullopt when it overflows.
std::optional<QByteArray> threeDecimalFormOf(QByteArrayView text);

// The most digits before the point that a three-decimal form keeps exactly: with its three
// decimals, the fifteen significant digits a double always holds.
constexpr int ExactThreeDecimalDigits = 12;

// Whether a three-decimal form has at most ExactThreeDecimalDigits digits before its point.
bool isExactThreeDecimalForm(QByteArrayView form);

// What a three-digit colour key field keeps of a text: its digits, at most three.
QByteArray fieldDigits(QByteArrayView text);

} // namespace mw
