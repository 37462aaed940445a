// The number rules on any text, and on any double (the input's first eight bytes).
// Properties: no crash, no undefined behaviour; a three-decimal form matches
// -?[0-9]+\.[0-9]{3}; roundToInt32 raises Overflow or lands within one half of its argument;
// fieldDigits keeps at most three digits and nothing else.

#include "FuzzSupport.h"
#include "base/MwError.h"
#include "base/NumberRules.h"

#include <cmath>
#include <cstring>

namespace {

void checkThreeDecimalForm(const QByteArray &form)
{
    qsizetype i = form.startsWith('-') ? 1 : 0;
    const qsizetype point = form.indexOf('.');
    bool ok = point > i && form.size() - point - 1 == 3;
    for (; ok && i < form.size(); ++i)
        ok = i == point || (form[i] >= '0' && form[i] <= '9');
    if (!ok)
        fuzz::fail("a three-decimal form does not match -?[0-9]+\\.[0-9]{3}", form);
}

void checkRounding(double value)
{
    try {
        const qint32 r = mw::roundToInt32(value);
        if (!(std::fabs(double(r) - value) <= 0.5))
            fuzz::fail("roundToInt32 lands more than one half away");
    } catch (const mw::ErrorException &e) {
        if (e.error().number != mw::err::Overflow)
            fuzz::fail("roundToInt32 raises something other than Overflow");
        if (std::isfinite(value) && std::fabs(value) <= 2147483647.0)
            fuzz::fail("roundToInt32 raises Overflow for a value that fits");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text = fuzz::bytes(data, size);

    const mw::LeadingNumber n = mw::leadingNumber(text);
    if (!n.overflow) {
        checkThreeDecimalForm(mw::threeDecimalForm(n.value));
        checkRounding(n.value);
    }
    const std::optional<QByteArray> form = mw::threeDecimalFormOf(text);
    if (form.has_value() == n.overflow)
        fuzz::fail("threeDecimalFormOf and leadingNumber disagree on overflow", text);
    if (form)
        checkThreeDecimalForm(*form);

    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkRounding(raw);
        if (std::isfinite(raw))
            checkThreeDecimalForm(mw::threeDecimalForm(raw));
    }

    const QByteArray digits = mw::fieldDigits(text);
    if (digits.size() > 3)
        fuzz::fail("fieldDigits keeps more than three digits", digits);
    for (char c : digits)
        if (c < '0' || c > '9')
            fuzz::fail("fieldDigits keeps something that is not a digit", digits);
    return 0;
}
