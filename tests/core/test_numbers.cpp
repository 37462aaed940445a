// Reading, rounding and writing numbers; the error report text.

#include "base/MwError.h"
#include "base/Outcome.h"
#include "base/NumberRules.h"
#include "TestSupport.h"

#include <cmath>
#include <limits>

namespace {

// One row of the table. The name becomes the test's suffix through mwtest::caseName, text is the
// input and value the double expected back. A text that overflows has no place here, because the
// test body expects the flag to be false.
struct LeadingCase {
    const char *name;
    const char *text;
    double value;
};

// Runs the test body once per row, so a failing text is reported under its own name and the other
// rows still run.
class LeadingNumberTable : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTable, ReadsAsFarAsItGoes)
{
    const mw::LeadingNumber n = mw::leadingNumber(GetParam().text);
    // EXPECT_DOUBLE_EQ allows four units in the last place, so 0.15 read from "1.5E-1" need not
    // match bit for bit. It also takes 0 and -0 as equal, which leaves the sign of the zero for
    // "-" open.
    EXPECT_DOUBLE_EQ(n.value, GetParam().value);
    EXPECT_FALSE(n.overflow);
}

// Reading stops at the first character that cannot continue the number and keeps what it has:
// "1.2.3" ends at the second point and gives 1.2. An exponent letter counts only if digits follow,
// so "7E-" is 7. E and D both mark a power of ten: "2D2" is 2 * 100 = 200. A carriage return ends
// the number although a line feed does not, so "4\r5" is 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumberTable,
    ::testing::Values(LeadingCase{"integer", "2", 2}, LeadingCase{"fraction", "2.5", 2.5},
                      LeadingCase{"leading_blanks_tabs_lf", " \t\n 1.5", 1.5},
                      LeadingCase{"negative_trailing_text", "-1.5abc", -1.5}, LeadingCase{"plus", "+3", 3},
                      // Blanks, tabs and line feeds inside the number are skipped too.
                      LeadingCase{"blanks_inside", "1 2\t3", 123}, LeadingCase{"lf_inside", "1\n2.\n5", 12.5},
                      LeadingCase{"blank_after_sign", "- 5", -5}, LeadingCase{"no_number", "abc", 0},
                      LeadingCase{"empty", "", 0}, LeadingCase{"comma_ends", "1,5", 1},
                      LeadingCase{"point_first", ".5", 0.5}, LeadingCase{"point_last", "5.", 5},
                      LeadingCase{"two_points", "1.2.3", 1.2}, LeadingCase{"double_sign", "--5", 0},
                      LeadingCase{"exponent_E", "1E3", 1000}, LeadingCase{"exponent_D", "2D2", 200},
                      LeadingCase{"exponent_negative", "1.5E-1", 0.15},
                      LeadingCase{"exponent_plus", "25E+1x", 250},
                      LeadingCase{"exponent_without_digits", "7E", 7},
                      LeadingCase{"exponent_sign_without_digits", "7E-", 7},
                      LeadingCase{"tiny_is_zero", "1E-400", 0}, LeadingCase{"sign_only", "-", 0},
                      LeadingCase{"cr_ends", "4\r5", 4}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(LeadingNumber, TooLargeForADouble)
{
    // The largest double is about 1.8E308, so 1E400 can only be told by the flag; the value that
    // comes with it is not checked. A minus sign changes nothing: -1E400 sets the same flag and
    // does not count as a small number.
    EXPECT_TRUE(mw::leadingNumber("1E400").overflow);
    EXPECT_TRUE(mw::leadingNumber("-1E400").overflow);
    EXPECT_FALSE(mw::leadingNumber("1E300").overflow);
}

// Far from 1 in either direction: a magnitude above the largest double overflows, one below the
// smallest is 0, however the digits and the exponent share the power of ten.
struct RangeCase {
    const char *name;
    // A QByteArray and not a const char *, because several rows are joined from pieces around
    // k400Zeros.
    QByteArray text;
    bool overflow;
    double value; // when it does not overflow
};

// GoogleTest finds this overload through the argument's namespace and prints the row by its name.
// Without it, it would dump the raw bytes of the struct.
void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

class NumberRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(NumberRangeTable, OverflowOrValue)
{
    const RangeCase &c = GetParam();
    const mw::LeadingNumber n = mw::leadingNumber(c.text);
    EXPECT_EQ(n.overflow, c.overflow);
    // An overflowing row is checked by its flag alone, so the 0 it carries as value is a filler
    // and says nothing about what leadingNumber returns there.
    if (!c.overflow) {
        EXPECT_DOUBLE_EQ(n.value, c.value);
    }
}

// Four hundred zeros shift a 1 beyond what a double can hold in either direction, so a row can set
// the digits against the exponent.
const QByteArray k400Zeros(400, '0');

// What counts is the size of the whole number, not of its parts. A 1 with 400 zeros is 1E400: e-1
// leaves 1E399, which overflows, and e-400 leaves exactly 1. A point, 400 zeros and a 1 is 1E-401:
// e800 makes it 1E399, e400 makes it 0.1. Zero digits stay 0 under a huge exponent. An exponent of
// twenty nines does not fit a 64-bit integer, yet must still lead to overflow or 0 and not wrap
// round.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRangeTable,
    ::testing::Values(RangeCase{"one_400_zeros_e_minus_1", "1" + k400Zeros + "e-1", true, 0},
                      RangeCase{"point_400_zeros_one", "0." + k400Zeros + "1", false, 0},
                      RangeCase{"negative_point_400_zeros_one", "-0." + k400Zeros + "1", false, 0},
                      RangeCase{"one_e_minus_400", "1e-400", false, 0},
                      RangeCase{"one_e_400", "1e400", true, 0},
                      RangeCase{"one_400_zeros_e_minus_400", "1" + k400Zeros + "e-400", false, 1},
                      RangeCase{"point_400_zeros_one_e_800", "0." + k400Zeros + "1e800", true, 0},
                      RangeCase{"point_400_zeros_one_e_400", "0." + k400Zeros + "1e400", false, 0.1},
                      RangeCase{"zeros_before_one", "000" + k400Zeros + "1", false, 1},
                      RangeCase{"zero_with_a_huge_exponent", "0.000e999999", false, 0},
                      RangeCase{"largest_double", "1.7976931348623157e308", false, 1.7976931348623157e308},
                      RangeCase{"beyond_the_largest_double", "1.8e308", true, 0},
                      RangeCase{"exponent_beyond_any_integer", "1e99999999999999999999", true, 0},
                      RangeCase{"negative_exponent_beyond_any_integer", "1e-99999999999999999999", false, 0},
                      RangeCase{"d_exponent", "1D400", true, 0},
                      RangeCase{"blanks_in_the_exponent", "1E 4 00", true, 0}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A double and the 32-bit integer it must round to. Values that leave the range have no expected
// integer and go through overflowNumberOf instead.
struct RoundCase {
    const char *name;
    double value;
    qint32 expected;
};

class RoundTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundTable, HalvesGoToEven)
{
    EXPECT_EQ(mw::roundToInt32(GetParam().value), GetParam().expected);
}

// A value half way between two integers goes to the even one: 2.5 and 1.5 both give 2, -2.5 gives
// -2. Off the half the nearer integer wins, as 2.4999 to 2. The range applies to the rounded
// result: 2147483647.4 is above the largest qint32 but rounds down to it and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTable,
    ::testing::Values(RoundCase{"two_and_half", 2.5, 2}, RoundCase{"one_and_half", 1.5, 2},
                      RoundCase{"half", 0.5, 0}, RoundCase{"point_six", 0.6, 1},
                      RoundCase{"three_and_half", 3.5, 4}, RoundCase{"minus_half", -0.5, 0},
                      RoundCase{"minus_one_and_half", -1.5, -2}, RoundCase{"minus_two_and_half", -2.5, -2},
                      RoundCase{"just_below_half", 2.4999, 2}, RoundCase{"max", 2147483647.0, 2147483647},
                      RoundCase{"max_plus_fraction", 2147483647.4, 2147483647},
                      RoundCase{"min", -2147483648.0, std::numeric_limits<qint32>::min()},
                      // -2147483648.5 lies half way; the even neighbour is in range.
                      RoundCase{"min_minus_half", -2147483648.5, std::numeric_limits<qint32>::min()}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// Turns the exception from roundToInt32 into a number that one EXPECT_EQ can compare. Exceptions
// of other types pass through to the test.
int overflowNumberOf(double value)
{
    try {
        mw::roundToInt32(value);
    } catch (const mw::ErrorException &e) {
        return e.error().number;
    }
    // Reached when nothing was raised. The 0 differs from the Overflow number, so a missing error
    // fails the comparison.
    return 0;
}

TEST(RoundToInt32, OutOfRangeRaisesOverflow)
{
    EXPECT_EQ(overflowNumberOf(2147483647.5), mw::err::Overflow); // rounds to the even 2147483648
    EXPECT_EQ(overflowNumberOf(2147483648.0), mw::err::Overflow);
    EXPECT_EQ(overflowNumberOf(-2147483649.0), mw::err::Overflow);
    EXPECT_EQ(overflowNumberOf(1e300), mw::err::Overflow);
    EXPECT_EQ(overflowNumberOf(std::numeric_limits<double>::infinity()), mw::err::Overflow);
    // NaN compares false with any bound, so a check for "below the minimum or above the maximum"
    // alone would let it through. It must raise the same error as the infinity above.
    EXPECT_EQ(overflowNumberOf(std::nan("")), mw::err::Overflow);
}

TEST(WholeNumberOf, ReadsRoundsAndOverflows)
{
    // The results are those of leadingNumber followed by roundToInt32: " 1.5 LODs" is read as 1.5,
    // the rest is ignored, and the half goes to the even 2. Text without a number gives 0 and no
    // error.
    EXPECT_EQ(mw::wholeNumberOf("2.5"), 2);
    EXPECT_EQ(mw::wholeNumberOf(" 1.5 LODs"), 2);
    EXPECT_EQ(mw::wholeNumberOf("none"), 0);
    EXPECT_EQ(mw::wholeNumberOf("2147483647"), 2147483647);
    // Two kinds of excess end in the same error: 3000000000 is an ordinary double that does not
    // fit 32 bits, while 1E400 does not even fit a double.
    for (const char *text : {"3000000000", "1E400", "-1E400", "-2147483649"}) {
        try {
            mw::wholeNumberOf(text);
            // Reached only if the call returned. The other check sits in the catch block, so
            // without this line a text that raised nothing would pass unnoticed.
            ADD_FAILURE() << text << " did not overflow";
        } catch (const mw::ErrorException &e) {
            EXPECT_EQ(e.error().number, mw::err::Overflow) << text;
        }
    }
}

struct ThreeDecimalCase {
    const char *name;
    double value;
    const char *expected;
};

class ThreeDecimalTable : public ::testing::TestWithParam<ThreeDecimalCase> {};

TEST_P(ThreeDecimalTable, Writes)
{
    EXPECT_EQ(mw::threeDecimalForm(GetParam().value), QByteArray(GetParam().expected));
}

// The halves used are ones a double holds exactly: 0.0625 lies midway between 0.062 and 0.063,
// 0.1875 between 0.187 and 0.188. A number that rounds to zero loses its sign, so -0.0001 gives
// "0.000". Rounding may carry into the whole part, as 0.9996 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreeDecimalTable,
    ::testing::Values(ThreeDecimalCase{"quarter", 0.25, "0.250"}, ThreeDecimalCase{"minus_quarter", -0.25, "-0.250"},
                      // Exact halves at the third decimal go to even.
                      ThreeDecimalCase{"half_down_to_even", 0.0625, "0.062"},
                      ThreeDecimalCase{"half_up_to_even", 0.1875, "0.188"},
                      ThreeDecimalCase{"half_down_to_even_2", 0.3125, "0.312"},
                      ThreeDecimalCase{"zero", 0.0, "0.000"}, ThreeDecimalCase{"negative_zero", -0.0, "0.000"},
                      ThreeDecimalCase{"tiny_negative", -0.0001, "0.000"}, ThreeDecimalCase{"ten", 10, "10.000"},
                      ThreeDecimalCase{"minus_one", -1, "-1.000"}, ThreeDecimalCase{"point_three", 0.3, "0.300"},
                      ThreeDecimalCase{"rounds_up", 0.9996, "1.000"},
                      ThreeDecimalCase{"large", 123456789.0, "123456789.000"}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

TEST(ThreeDecimalFormOf, TextsAndOverflow)
{
    EXPECT_EQ(mw::threeDecimalFormOf("0.3"), QByteArray("0.300"));
    EXPECT_EQ(mw::threeDecimalFormOf(" 0.0625"), QByteArray("0.062"));
    EXPECT_EQ(mw::threeDecimalFormOf("far"), QByteArray("0.000"));
    // The comma ends the number after the 0, so the 5 is lost and the text counts as zero, like
    // one with no number in it.
    EXPECT_EQ(mw::threeDecimalFormOf("0,5"), QByteArray("0.000"));
    // Overflow comes back as an empty optional and not as a raised error as in wholeNumberOf, so a
    // caller has to test the result before using it.
    EXPECT_EQ(mw::threeDecimalFormOf("1E400"), std::nullopt);
}

TEST(FieldDigits, DigitsOnlyAtMostThree)
{
    // Characters other than digits are dropped wherever they stand, then the first three digits
    // are kept: "1234" loses its 4. Sign and point go the same way, so "-5" becomes 5 and "12.7"
    // becomes 127, which is not the number's value. Leading zeros stay, and a text without digits
    // gives an empty result, not 0.
    const std::pair<const char *, const char *> cases[] = {
        {"255", "255"}, {" 128", "128"}, {"12a3", "123"}, {"1234", "123"}, {"", ""},
        {"-5", "5"},    {"12.7", "127"}, {"abc", ""},     {"007", "007"}, {" 0 ", "0"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(mw::fieldDigits(text), QByteArray(expected)) << text;
}

TEST(ErrorReport, TextHasTheSignPosition)
{
    // The number keeps a place for its sign: a blank from zero upwards, a minus below. Hence "(
    // 53)" but "(-5)". The blank belongs to the number and not to the parenthesis, as
    // errorNumberText(0) shows.
    EXPECT_EQ(mw::unexpectedErrorText(QStringLiteral("SaveFileLOD0"), mw::err::make(mw::err::FileNotFound)),
              QStringLiteral("Unexpected error in SaveFileLOD0: File not found ( 53)"));
    EXPECT_EQ(mw::unexpectedErrorText(QStringLiteral("ReadNumberOfLOD"), mw::err::make(mw::err::Overflow)),
              QStringLiteral("Unexpected error in ReadNumberOfLOD: Overflow ( 6)"));
    EXPECT_EQ(mw::unexpectedErrorText(QStringLiteral("X"), mw::Error{-5, QStringLiteral("Odd")}),
              QStringLiteral("Unexpected error in X: Odd (-5)"));
    EXPECT_EQ(mw::errorNumberText(0), QStringLiteral(" 0"));
}

TEST(ErrorReport, TrapErrorsReportsAndEnds)
{
    bool after = false;
    // trapErrors runs the function and turns what raise throws into an outcome of the report it
    // returns. The name given here ends up both in the outcome's text and in its procedure.
    const mw::Report report = mw::trapErrors("UpdateLOD1", [&](mw::Report &) {
        mw::raise(mw::err::InvalidPropertyValue);
        // Runs only if raise returned, so a false value afterwards proves that the error ended the
        // function at that point.
        after = true;
    });
    EXPECT_TRUE(report.failed());
    EXPECT_FALSE(after);
    // An ASSERT, because the next line takes the first outcome and must not run on an empty list.
    ASSERT_EQ(report.outcomes().size(), 1);
    const mw::Outcome &error = report.outcomes()[0];
    EXPECT_EQ(error.text, QStringLiteral("Unexpected error in UpdateLOD1: Invalid property value ( 380)"));
    EXPECT_EQ(error.kind, mw::Outcome::Kind::Error);
    EXPECT_EQ(error.procedure, QStringLiteral("UpdateLOD1"));
    EXPECT_EQ(error.error.number, mw::err::InvalidPropertyValue);

    // A function that raises nothing leaves no entry at all; success is not recorded as an
    // outcome.
    const mw::Report quiet = mw::trapErrors("UpdateLOD1", [](mw::Report &) {});
    EXPECT_TRUE(quiet.ok());
    EXPECT_TRUE(quiet.isEmpty());
}

} // namespace
