/*
 * Installs a replacement sum() on one SQLite connection that can also run as a window function.
 * step and inverse add or subtract each non-NULL input in per-group aggregate memory. Whole
 * numbers go to a 128-bit total and other values to a double. result turns that state into NULL, a
 * 64-bit integer, a real number or decimal text.
 */
#include "store/sqlite/exactsum.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <string>

namespace {

// SQLite's aggregate memory is aligned for eight bytes only: the 128-bit total is kept in
// bytes and copied in and out.
struct Total {
    // SQLite zero-fills new aggregate memory, so the total, count and flags all start at zero.
    unsigned char whole[sizeof(__int128)];
    double approximate; // the inputs that are not whole numbers
    int64_t count;      // inputs that are not NULL
    bool real;          // as SQLite's sum(): any such input makes the result a real number

    __int128 wholeSum() const {
        __int128 w;
        std::memcpy(&w, whole, sizeof w);
        return w;
    }
    void setWholeSum(__int128 w) { std::memcpy(whole, &w, sizeof w); }
};

// With create false, a group that never reached add yields null, and result then returns NULL.
Total* totalOf(sqlite3_context* ctx, bool create) {
    return static_cast<Total*>(sqlite3_aggregate_context(ctx, create ? int(sizeof(Total)) : 0));
}

void add(sqlite3_context* ctx, sqlite3_value* value, int sign) {
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_NULL)
        return;
    Total* t = totalOf(ctx, true);
    if (!t)
        return sqlite3_result_error_nomem(ctx);
    // inverse lowers the count, so a window frame that has emptied returns to 0 and gives NULL.
    t->count += sign;
    if (type == SQLITE_INTEGER) {
        t->setWholeSum(t->wholeSum() + sign * __int128(sqlite3_value_int64(value)));
    } else {
        t->real = true;
        t->approximate += sign * sqlite3_value_double(value);
    }
}

void step(sqlite3_context* ctx, int, sqlite3_value** values) {
    add(ctx, values[0], 1);
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** values) {
    add(ctx, values[0], -1);
}

std::string digits(__int128 value) {
    const bool negative = value < 0;
    // The value is negated as unsigned so that the smallest 128-bit value does not overflow.
    unsigned __int128 a = negative ? 0 - static_cast<unsigned __int128>(value)
                                   : static_cast<unsigned __int128>(value);
    std::string s;
    do {
        s.insert(s.begin(), char('0' + int(a % 10)));
        a /= 10;
    } while (a > 0);
    return negative ? '-' + s : s;
}

void result(sqlite3_context* ctx) {
    const Total* t = totalOf(ctx, false);
    if (!t || t->count == 0)
        return sqlite3_result_null(ctx);
    const __int128 whole = t->wholeSum();
    if (t->real)
        return sqlite3_result_double(ctx, double(whole) + t->approximate);
    if (whole >= std::numeric_limits<int64_t>::min() &&
        whole <= std::numeric_limits<int64_t>::max())
        return sqlite3_result_int64(ctx, int64_t(whole));
    // For example, a total of 2^63 is one past the int64 maximum, so it comes out as the text
    // 9223372036854775808.
    const std::string text = digits(whole);
    // SQLITE_TRANSIENT makes SQLite copy the text, since the string is destroyed when result
    // returns.
    sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

namespace ExactSum {

void install(sqlite3* db) {
    // result serves as both the final and the current-value callback, so aggregate and window uses
    // give the same output.
    sqlite3_create_window_function(db, "sum", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   step, result, result, inverse, nullptr);
}

} // namespace ExactSum
