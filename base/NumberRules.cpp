#include "base/NumberRules.h"

#include "base/MwError.h"

#include <charconv>
#include <cmath>
#include <string>

namespace mw {

namespace {
bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of the first significant digit of "digits[.digits][e[sign]digits]".
long long decimalExponent(const char *p, const char *end)
{
    long long lead = 0;      // the first significant digit's place, 0 for the units
    bool significant = false;
    long long place = 0;     // digits before the point
    const char *q = p;
    for (; q < end && isDigit(*q); ++q, ++place)
        if (!significant && *q != '0') {
            significant = true;
            lead = -place; // corrected below once the number of integer digits is known
        }
    const long long integerDigits = place;
    // For 00123 the 1 stands at place 2, so lead is -2; five integer digits make it -2 + 5 - 1 =
    // 2, as in 1.23e2.
    if (significant)
        lead += integerDigits - 1;
    if (q < end && *q == '.') {
        long long after = 0;
        for (++q; q < end && isDigit(*q); ++q) {
            ++after;
            if (!significant && *q != '0') {
                significant = true;
                lead = -after;
            }
        }
    }
    long long exponent = 0;
    if (q < end && *q == 'e') {
        ++q;
        const bool negative = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        // Digits are dropped once the exponent reaches 1000000000, so a long run of them cannot
        // overflow it.
        for (; q < end && isDigit(*q); ++q)
            exponent = exponent < 1000000000LL ? exponent * 10 + (*q - '0') : exponent;
        if (negative)
            exponent = -exponent;
    }
    return significant ? lead + exponent : 0;
}
} // namespace

LeadingNumber leadingNumber(QByteArrayView text)
{
    // Gather the number's characters, skipping blanks wherever they stand.
    std::string s;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && isSkipped(text[i]))
            ++i;
    };
    skip();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            s += '-';
        ++i;
    }
    bool digits = false;
    for (skip(); i < n && isDigit(text[i]); skip()) {
        s += text[i++];
        digits = true;
    }
    if (i < n && text[i] == '.') {
        s += '.';
        ++i;
        for (skip(); i < n && isDigit(text[i]); skip()) {
            s += text[i++];
            digits = true;
        }
    }
    // A sign or a point without digits is no number and gives 0.
    if (!digits)
        return {};
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        // E and D both become the lower-case e that from_chars and decimalExponent look for.
        std::string exp = "e";
        // The exponent is read with its own index and joins s only if it has digits, so "12e+"
        // still reads as 12.
        qsizetype j = i + 1;
        auto skipJ = [&] {
            while (j < n && isSkipped(text[j]))
                ++j;
        };
        skipJ();
        if (j < n && (text[j] == '+' || text[j] == '-'))
            exp += text[j++];
        bool expDigits = false;
        for (skipJ(); j < n && isDigit(text[j]); skipJ()) {
            exp += text[j++];
            expDigits = true;
        }
        if (expDigits)
            s += exp;
    }
    LeadingNumber out;
    const char *first = s.data();
    if (*first == '-')
        ++first; // from_chars takes no sign of its own for the magnitude we negate below
    double magnitude = 0.0;
    auto r = std::from_chars(first, s.data() + s.size(), magnitude);
    // The error is the same at both ends of the range and leaves magnitude unset, so the power of
    // ten decides: 1e400 overflows, 1e-400 becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Too far from 1 for a double: tiny magnitudes underflow to zero, large ones overflow.
        if (decimalExponent(first, s.data() + s.size()) > 0) {
            out.overflow = true;
            out.value = HUGE_VAL;
        } else {
            out.value = 0.0;
        }
    } else {
        out.value = magnitude;
    }
    if (s[0] == '-')
        out.value = -out.value;
    return out;
}

qint32 roundToInt32(double value)
{
    // NaN must be caught here, since it would pass both range comparisons below.
    if (!std::isfinite(value))
        raise(err::Overflow);
    const double r = std::nearbyint(value); // the default rounding mode sends halves to even
    // The range is checked after rounding: 2147483647.4 still fits, 2147483647.5 rounds up to
    // 2147483648 and raises.
    if (r < -2147483648.0 || r > 2147483647.0)
        raise(err::Overflow);
    return static_cast<qint32>(r);
}

qint32 wholeNumberOf(QByteArrayView text)
{
    const LeadingNumber n = leadingNumber(text);
    if (n.overflow)
        raise(err::Overflow);
    return roundToInt32(n.value);
}

QByteArray threeDecimalForm(double value)
{
    // The largest double has 309 integer digits, so sign, point and three decimals fit easily.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    if (r.ec != std::errc())
        return QByteArrayLiteral("0.000");
    QByteArray out(buf, r.ptr - buf);
    // A small negative such as -0.0004 rounds to zero but keeps its sign, which is dropped here.
    if (out == "-0.000")
        out = "0.000";
    return out;
}

std::optional<QByteArray> threeDecimalFormOf(QByteArrayView text)
{
    const LeadingNumber n = leadingNumber(text);
    if (n.overflow)
        return std::nullopt;
    return threeDecimalForm(n.value);
}

bool isExactThreeDecimalForm(QByteArrayView form)
{
    if (form.startsWith('-'))
        form = form.sliced(1);
    const qsizetype point = form.indexOf('.');
    return (point < 0 ? form.size() : point) <= ExactThreeDecimalDigits;
}

QByteArray fieldDigits(QByteArrayView text)
{
    QByteArray out;
    for (char c : text) {
        // Other characters are passed over, not treated as an end: "a1b2c34" gives "123".
        if (isDigit(c)) {
            out += c;
            if (out.size() == 3)
                break;
        }
    }
    return out;
}

} // namespace mw
