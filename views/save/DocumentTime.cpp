#include "DocumentTime.h"

#include <string_view>

namespace {

// The number of `digits` digits at position; -1 when they are not all digits.
int Digits(std::u16string_view text, std::size_t position, std::size_t digits) {
    if (position + digits > text.size()) return -1;
    int value = 0;
    for (std::size_t i = position; i < position + digits; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return -1;
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

// True when the text holds exactly these characters at these positions.
bool Separators(std::u16string_view text,
                std::initializer_list<std::pair<std::size_t, char16_t>> separators) {
    for (const auto& [position, c] : separators)
        if (position >= text.size() || text[position] != c) return false;
    return true;
}

}  // namespace

std::optional<std::chrono::sys_seconds> ParseDocumentTime(const std::u16string& text) {
    using namespace std::chrono;
    int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1;
    std::size_t clock = 0;
    if (text.size() == 19 && Separators(text, {{4, u'-'}, {7, u'-'}, {10, u' '}})) {
        y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
        clock = 11;
    } else if (text.size() == 20 &&
               Separators(text, {{2, u'/'}, {5, u'/'}, {10, u' '}, {11, u' '}})) {
        mo = Digits(text, 0, 2), d = Digits(text, 3, 2), y = Digits(text, 6, 4);
        clock = 12;
    } else {
        return std::nullopt;
    }
    if (!Separators(text, {{clock + 2, u':'}, {clock + 5, u':'}})) return std::nullopt;
    h = Digits(text, clock, 2), mi = Digits(text, clock + 3, 2), s = Digits(text, clock + 6, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    if (!date.ok()) return std::nullopt;
    return sys_days{date} + hours{h} + minutes{mi} + seconds{s};
}
