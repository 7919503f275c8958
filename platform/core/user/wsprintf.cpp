/*
 * Formats text into a caller's buffer with a small set of printf fields. wsprintfA walks the
 * format, copies plain runs whole, and parses each field into flags and a width before taking its
 * argument. Numbers are turned into digits first, and then numbers, characters and strings share
 * one padding routine. All output goes through one bounded writer, which drops what does not fit
 * and adds the terminator at the end.
 */
#include <cstdarg>
#include <cstring>

#include "platform/win32.h"

namespace win32 {

namespace {

// The platform's limit: the output never takes more than this, NUL included.
constexpr std::size_t kMaxOutput = 1024;

// Keeps length_ at 1023 or less, which leaves room for the NUL that Finish writes. The caller's
// buffer must hold as much as the output needs, up to 1024 bytes, because its real size is not
// known here.
class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}

    void Put(char c) {
        if (length_ < kMaxOutput - 1) buffer_[length_++] = c;
    }
    void Put(const char* text, std::size_t length) {
        // Cannot wrap below zero, since length_ never exceeds kMaxOutput - 1.
        const std::size_t room = kMaxOutput - 1 - length_;
        const std::size_t count = length < room ? length : room;
        std::memcpy(buffer_ + length_, text, count);
        length_ += count;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count && length_ < kMaxOutput - 1; ++i) Put(c);
    }
    int Finish() {
        buffer_[length_] = '\0';
        return static_cast<int>(length_);
    }

private:
    char* buffer_;
    std::size_t length_ = 0;
};

struct Field {
    bool left = false;  // '-'
    bool zero = false;  // '0'
    int width = 0;
};

// Zeros go between sign and digits, spaces outside both: -42 in "%05d" has a pad of 5 - 3 = 2 and
// gives "-0042". Left alignment overrides zero fill, and a negative pad writes nothing because
// Repeat's loop never starts.
void PutPadded(Output& out, const Field& field, const char* sign, const char* body, std::size_t bodyLength) {
    std::size_t signLength = std::strlen(sign);
    int pad = field.width - static_cast<int>(signLength + bodyLength);
    if (!field.left && !field.zero) out.Repeat(' ', pad);
    out.Put(sign, signLength);
    if (!field.left && field.zero) out.Repeat('0', pad);
    out.Put(body, bodyLength);
    if (field.left) out.Repeat(' ', pad);
}

// The base is a template argument so the digits come from multiplications, not divisions: the
// operations print one progress text per column.
template <unsigned base>
void PutNumber(Output& out, Field field, const char* sign, std::uint32_t value, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[32];
    std::size_t start = sizeof text;
    // Digits are filled in from the end of the array, lowest first. Testing after the first pass
    // makes 0 print as "0".
    do {
        text[--start] = digits[value % base];
        value /= base;
    } while (value);
    PutPadded(out, field, sign, text + start, sizeof text - start);
}

}  // namespace

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer) return 0;
    Output out(buffer);
    if (!format) return out.Finish();
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            // The text up to the next field at once: the operations print one progress text per column.
            const char* field = std::strchr(p, '%');
            const std::size_t length = field ? static_cast<std::size_t>(field - p) : std::strlen(p);
            out.Put(p, length);
            // Stops on the last copied character, so the loop's own ++p lands on the '%' or the
            // NUL.
            p += length - 1;
            continue;
        }
        Field field;
        for (++p; *p == '-' || *p == '0'; ++p) (*p == '-' ? field.left : field.zero) = true;
        // The width stops growing once it reaches 1024, though further digits are still consumed.
        // The largest possible value is 1023 * 10 + 9 = 10239, so the int cannot overflow.
        for (; *p >= '0' && *p <= '9'; ++p)
            if (field.width < static_cast<int>(kMaxOutput)) field.width = field.width * 10 + (*p - '0');
        while (*p == 'l' || *p == 'h') ++p;
        // A format that ends inside a field stops here; otherwise the loop's ++p would step past
        // the NUL.
        if (!*p) break;
        switch (*p) {
        case 'd':
        case 'i': {
            int value = va_arg(args, int);
            auto magnitude = static_cast<std::uint32_t>(value);
            // Negating as unsigned also works for the lowest int: -2147483648 becomes 2147483648,
            // which a signed negation could not hold.
            if (value < 0) magnitude = 0u - magnitude;
            PutNumber<10>(out, field, value < 0 ? "-" : "", magnitude);
            break;
        }
        case 'u': PutNumber<10>(out, field, "", va_arg(args, unsigned)); break;
        case 'x': PutNumber<16>(out, field, "", va_arg(args, unsigned)); break;
        case 'X': PutNumber<16>(out, field, "", va_arg(args, unsigned), true); break;
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            field.zero = false;
            PutPadded(out, field, "", &c, 1);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text) text = "(null)";
            field.zero = false;
            // Looks at no more than 1024 characters, since longer text would be cut anyway.
            PutPadded(out, field, "", text, strnlen(text, kMaxOutput));
            break;
        }
        default: out.Put(*p); break;  // "%%", and an unknown type prints itself
        }
    }
    va_end(args);
    return out.Finish();
}

}  // namespace win32
