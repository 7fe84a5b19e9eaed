// SPDX-License-Identifier: MIT
#include "exchange/exchange_rows.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/exchange_layout.h"
#include "exchange/exchange_values.h"
#include "storage/record.h"

namespace tally {

namespace {

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Eight bytes at a time: the high bit of each byte of the answer says whether that byte is ...
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHigh = kOnes * 0x80;
constexpr std::uint64_t kLow = kOnes * 0x7F;
static_assert(std::endian::native == std::endian::little, "byte i of a word is bits 8i to 8i+7");

// ... zero;
constexpr std::uint64_t ZeroBytes(std::uint64_t x) {
    return ~(((x & kLow) + kLow) | x | kLow);
}
// ... the value v;
constexpr std::uint64_t BytesEqual(std::uint64_t x, std::uint8_t v) {
    return ZeroBytes(x ^ (kOnes * v));
}
// ... not a space.
constexpr std::uint64_t NonSpaceBytes(std::uint64_t x) {
    return ~BytesEqual(x, ' ') & kHigh;
}
// One past the last byte of the word marked in the mask, 0 when none is.
constexpr std::size_t EndOf(std::uint64_t mask) {
    return static_cast<std::size_t>(64 - std::countl_zero(mask)) / 8;  // countl_zero(0) is 64
}

std::uint64_t Word(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// A text's length without its padding. A short text is read as a whole word with the bytes
// after it (PutText sees that the record has them), which then count as padding: one load,
// where a word put together from the text's bytes alone waits for its pieces to be stored.
template <std::size_t Width>
std::size_t TextEnd(const std::uint8_t* text) {
    if constexpr (Width < 8) {
        constexpr std::uint64_t kText = (std::uint64_t{1} << (8 * Width)) - 1;
        return EndOf(NonSpaceBytes((Word(text) & kText) | (kOnes * ' ' & ~kText)));
    } else if constexpr (Width == 8) {
        return EndOf(NonSpaceBytes(Word(text)));
    } else {
        static_assert(Width > 8 && Width <= 24);
        // Three words, the last ending with the text: it overlaps the second.
        constexpr std::size_t kLast = Width - 8;
        if (const std::uint64_t m = NonSpaceBytes(Word(text + kLast))) return kLast + EndOf(m);
        if (const std::uint64_t m = NonSpaceBytes(Word(text + 8))) return 8 + EndOf(m);
        return EndOf(NonSpaceBytes(Word(text)));
    }
}

// Sixteen bytes at a time, in the compiler's vector form (SSE2 on x86-64, NEON on Arm).
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

// Whether every byte of the record's texts stands for itself in the layout, as in most records:
// then no field needs a look byte by byte. Seven runs of sixteen, the last ending with the
// texts.
template <std::size_t L>
bool PlainTexts(const std::uint8_t* record) {
    static_assert(kInventoryOffset == 111);
    constexpr SpecialCharacters kSpecial = SpecialCharactersOf(kExchangeLayouts[L]);
    Bytes16 special{};
    for (const std::size_t at : {0, 16, 32, 48, 64, 80, 95}) {
        Bytes16 v;
        std::memcpy(&v, record + at, sizeof v);
        special |= reinterpret_cast<Bytes16>((v < 0x20) | (v > 0x7E));
        [&]<std::size_t... C>(std::index_sequence<C...>) {
            ((special |=
              reinterpret_cast<Bytes16>(v == static_cast<std::uint8_t>(kSpecial.chars[C]))),
             ...);
        }
        (std::make_index_sequence<kSpecial.count>());
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &special, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// The characters of a layout that quote a text, or that it escapes.
enum class CharacterSet { QuotedFor, Escaped };

// Whether c is one of the set's in layout L, compared one by one as the program is compiled.
template <std::size_t L, CharacterSet Set>
constexpr bool Holds(std::uint8_t c) {
    constexpr std::string_view kSet =
        Set == CharacterSet::Escaped ? kExchangeLayouts[L].escaped : kExchangeLayouts[L].quotedFor;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ((c == static_cast<std::uint8_t>(kSet[I])) || ...);
    }
    (std::make_index_sequence<kSet.size()>());
}

// A text field as the layout writes it: the glyphs as UTF-8, the trailing padding dropped,
// quoted and escaped as the layout says (CSV quotes a text with a comma or a quote in it and
// doubles its quotes, TSV does the same for a quote alone, JSON quotes every text and puts a
// backslash before a quote or a backslash). Tabs and line breaks never occur: their bytes are
// glyphs.
template <std::size_t L>
class TextField {
    static constexpr const ExchangeLayout& Layout = kExchangeLayouts[L];

  public:
    // `plain`: every byte of the text stands for itself (PlainTexts). Those texts are copied
    // whole, the padding left past the end of the output; the others byte by byte.
    template <std::size_t Width>
    static char* Put(char* out, const std::uint8_t* text, bool plain) {
        const std::size_t end = TextEnd<Width>(text);
        if constexpr (Layout.quoteEveryText) *out++ = '"';
        if (plain) {
            std::memcpy(out, text, Width);
            out += end;
        } else {
            out = PutGlyphs(out, text, end);
        }
        if constexpr (Layout.quoteEveryText) *out++ = '"';
        return out;
    }

  private:
    // Out of line, so that the plain path above stays small enough to be inlined in the row.
    [[gnu::noinline]] static char* PutGlyphs(char* out, const std::uint8_t* text,
                                             std::size_t size) {
        bool quoted = false;
        if constexpr (!Layout.quoteEveryText)
            for (std::size_t i = 0; i < size && !quoted; ++i)
                quoted = Holds<L, CharacterSet::QuotedFor>(text[i]);
        if (quoted) *out++ = '"';
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t c = text[i];
            if (c >= 0x20 && c < 0x7F) {
                if (Holds<L, CharacterSet::Escaped>(c)) *out++ = Layout.escape;
                *out++ = static_cast<char>(c);
            } else {
                const ExchangeGlyph& g = ExchangeGlyphOf(c);
                std::memcpy(out, g.utf8, 3);
                out += g.size;
            }
        }
        if (quoted) *out++ = '"';
        return out;
    }
};

// Text field F (from 0) of the record, its offset and width known when compiled.
template <std::size_t L, std::size_t F>
char* PutText(char* out, const std::uint8_t* record, bool plain) {
    static_assert(kTextWidths[F] >= 8 || kTextOffsets[F] + 8 <= kRecordLength,
                  "a short text is read as a word of the record");
    return TextField<L>::template Put<static_cast<std::size_t>(kTextWidths[F])>(
        out, record + kTextOffsets[F], plain);
}

// "00" to "99", for two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// A count in decimal, as to_chars writes it; the numbers of a row are all far below 2^32. The
// digits go straight to their places, two at a time from the right.
char* PutDecimal(char* out, std::uint32_t value) {
    std::size_t size = 1;
    for (std::uint32_t rest = value; rest >= 10; rest /= 10) ++size;
    char* const end = out + size;
    char* at = end;
    while (value >= 100) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(at - 2, &kDigitPairs[2 * value], 2);
    } else {
        at[-1] = static_cast<char>('0' + value);
    }
    return end;
}

char* PutInteger(char* out, long long value) {
    if (value >= 0 && value <= 0xFFFFFFFF)
        return PutDecimal(out, static_cast<std::uint32_t>(value));
    if (value < 0 && value >= -0xFFFFFFFFLL) {
        *out++ = '-';
        return PutDecimal(out, static_cast<std::uint32_t>(-value));
    }
    return std::to_chars(out, out + 24, value).ptr;
}

// Most prices are whole cents, and to_chars's search for the shortest form is the dearest part
// of a row. Below 65536 a float's neighbours lie less than a cent away, so a price whose cents
// read back as that very float has them as its one shortest form, and to_chars would write
// just that (fixed, not scientific, as it is never longer here). Proven against to_chars for
// every float below 65536 in magnitude; the rest, and zeros, go to to_chars. Null when the
// price is not such a one.
char* PutCents(char* out, float price) {
    const float size = std::fabs(price);
    if (!(size < 65536.0f)) return nullptr;
    const double cents = std::nearbyint(static_cast<double>(size) * 100.0);
    if (cents < 1 || static_cast<float>(cents / 100.0) != size) return nullptr;
    const auto whole = static_cast<std::uint32_t>(cents);
    if (std::signbit(price)) *out++ = '-';
    out = PutDecimal(out, whole / 100);
    if (const std::uint32_t fraction = whole % 100; fraction != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *out++ = static_cast<char>('0' + fraction % 10);
    }
    return out;
}

// The price as PriceText writes it.
char* PutPrice(char* out, float price) {
    if (char* end = PutCents(out, price)) return end;
    if (std::isnan(price)) return Put(out, "NaN");
    if (std::isinf(price)) return Put(out, price > 0 ? "Infinity" : "-Infinity");
    return std::to_chars(out, out + 32, price).ptr;
}

// The row of one layout.
template <std::size_t L>
std::size_t FormatRow(bool firstRow, std::int64_t recordNo, const std::uint8_t* record, char* out) {
    static_assert(kTextWidths[0] == 20 && kTextWidths[3] == 4 && kTextWidths[4] == 3 &&
                  kTextWidths[5] == 4);
    static constexpr const ExchangeLayout& Layout = kExchangeLayouts[L];
    char* const start = out;
    const float price = StoredPrice(record);
    const bool plain = PlainTexts<L>(record);
    out = Put(out, firstRow ? Layout.firstRowStart : Layout.rowStart);
    if constexpr (Layout.shape == RowShape::Object) {
        out = Put(out, "\"record\": ");
        out = PutInteger(out, recordNo);
        // Each text's key with what stands around it, put together once, each in a chunk of
        // one size, so that it is copied in one move of known length and the row goes on from
        // its end (the row's room has space for what is copied past it).
        struct Key {
            std::array<char, 16> chunk{};  // the longest, ", \"disk_type\": ", has 15
            std::size_t size = 0;
        };
        static const std::array<Key, kTextFieldCount> keys = [] {
            std::array<Key, kTextFieldCount> k;
            for (int f = 0; f < kTextFieldCount; ++f) {
                const std::string key =
                    std::string(", \"") + ColumnName(kFirstTextColumn + f) + "\": ";
                Key& into = k[static_cast<std::size_t>(f)];
                if (key.size() > into.chunk.size()) std::abort();  // a longer name needs more room
                into.size = key.size();
                std::memcpy(into.chunk.data(), key.data(), key.size());
            }
            return k;
        }();
        [&]<std::size_t... F>(std::index_sequence<F...>) {
            ((std::memcpy(out, keys[F].chunk.data(), sizeof keys[F].chunk), out += keys[F].size,
              out = PutText<L, F>(out, record, plain)),
             ...);
        }
        (std::make_index_sequence<kTextFieldCount>());
        out = Put(out, ", \"inventory_no\": ");
        out = PutInteger(out, StoredInventory(record));
        // The non-numbers have no JSON number form: they go as the strings import reads back.
        // A zero keeps its sign only as a float: every JSON reader takes -0 for the integer 0.
        out = Put(out, ", \"price\": ");
        if (!std::isfinite(price)) {
            *out++ = '"';
            out = PutPrice(out, price);
            *out++ = '"';
        } else if (price == 0 && std::signbit(price)) {
            out = Put(out, "-0.0");
        } else {
            out = PutPrice(out, price);
        }
    } else {
        static_assert(Layout.shape == RowShape::Delimited);
        constexpr char kSeparator = Layout.separator;
        out = PutInteger(out, recordNo);
        [&]<std::size_t... F>(std::index_sequence<F...>) {
            ((*out++ = kSeparator, out = PutText<L, F>(out, record, plain)), ...);
        }
        (std::make_index_sequence<kTextFieldCount>());
        *out++ = kSeparator;
        out = PutInteger(out, StoredInventory(record));
        *out++ = kSeparator;
        out = PutPrice(out, price);
    }
    out = Put(out, Layout.rowEnd);
    return static_cast<std::size_t>(out - start);
}

// The row writer of each row of kExchangeFormats, in its order; none for a whole document.
template <std::size_t I>
constexpr ExchangeRowWriter RowWriterAt() {
    if constexpr (kExchangeLayouts[I].shape == RowShape::WholeDocument)
        return nullptr;
    else
        return &FormatRow<I>;
}

constexpr auto kRowWriters = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ExchangeRowWriter, sizeof...(I)>{RowWriterAt<I>()...};
}
(std::make_index_sequence<kExchangeFormats.size()>());

}  // namespace

ExchangeRowWriter RowWriterOf(ExchangeFormat format) {
    for (std::size_t i = 0; i < kExchangeFormats.size(); ++i)
        if (kExchangeFormats[i].format == format) return kRowWriters[i];
    return nullptr;
}

std::size_t FormatExchangeRow(ExchangeFormat format, bool firstRow, std::int64_t recordNo,
                              const std::uint8_t* record, char* out) {
    const ExchangeRowWriter writer = RowWriterOf(format);
    if (writer == nullptr) throw std::logic_error("a format without rows has no row writer");
    return writer(firstRow, recordNo, record, out);
}

}  // namespace tally
