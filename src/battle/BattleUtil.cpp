#include "battle/BattleUtil.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/Log.h"

namespace qv::battle {

std::string_view TwoDecimals(float v, std::span<char, 48> buf) {
    // v * 100 is exact in a double (24 significant bits times 7), so rounding
    // it to an integer, halves to even, rounds v's exact value to two
    // decimals as printf and "{:.2f}" do; only the digits are left to write.
    const double hundredths = static_cast<double>(v) * 100.0;
    if (!(std::fabs(hundredths) < 1e15)) {  // huge, infinite or not a number
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 2);
        return {buf.data(), r.ec == std::errc{} ? static_cast<size_t>(r.ptr - buf.data()) : 0};
    }
    auto n = static_cast<std::uint64_t>(std::fabs(std::nearbyint(hundredths)));
    char* const end = buf.data() + buf.size();
    char* p = end;
    for (int i = 0; i < 2; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (std::signbit(v)) *--p = '-';  // "-0.00" too, as printf writes it
    return {p, static_cast<size_t>(end - p)};
}

Node* Need(Node& root, std::string_view path) {
    Node* n = root.Find(path);
    if (!n) Log::Warn("layout {} has no {}", root.name, path);
    return n;
}

void Bind(Node& root, std::string_view path, std::function<void()> fn) {
    Node* n = Need(root, path);
    if (n && n->button) n->button->onPress = std::move(fn);
    else if (n) Log::Warn("layout {}: {} is no button", root.name, path);
}

Node* LayoutBinding::Need(std::string_view path) {
    Node* n = root_.Find(path);
    if (!n) misses_.emplace_back(path.empty() ? std::string_view("(root)") : path);
    return n;
}

void LayoutBinding::Button(std::string_view path, std::function<void()> press) {
    Node* n = Need(path);
    if (n && n->button) n->button->onPress = std::move(press);
    else if (n) misses_.push_back(std::string(path.empty() ? std::string_view("(root)") : path) + " (no button)");
}

bool LayoutBinding::Report() {
    if (!reported_ && !misses_.empty()) {
        std::string list;
        for (const std::string& m : misses_) {
            if (!list.empty()) list += ", ";
            list += m;
        }
        Log::Warn("layout {} misses: {}", what_, list);
    }
    reported_ = true;
    return misses_.empty();
}

}  // namespace qv::battle
