// SPDX-License-Identifier: MIT
#include "reports/datafile_reader.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "reports/datafile_text_reader.h"

namespace tally {

namespace {

// Bytes handed over at a time, 65536. A block's length therefore fits the int that XML_Parse
// takes, which the cast in FormReader relies on.
constexpr int kBlock = 1 << 16;

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Turns expat's callbacks into calls on the sink. Start, CharData and End share depth_ and text_
// to know where in the list they stand, and the one entry_ is refilled for each entry, so a sink
// must copy what it wants to keep. The object's address is registered with expat as user data, so
// it must not move once built; FormReader holds it behind a unique_ptr.
class DatafileParser {
  public:
    // No encoding given: the parser takes the one the list declares (UTF-8 without one).
    explicit DatafileParser(DatafileSink& sink) : parser_(XML_ParserCreate(nullptr)), sink_(sink) {
        // A null parser means expat could not allocate; the line is 0 as no text has been read
        // yet.
        if (!parser_) throw DatafileError(0, "out of memory");
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &DatafileParser::Start, &DatafileParser::End);
        XML_SetCharacterDataHandler(parser_.get(), &DatafileParser::CharData);
        // Nothing outside the file is read: no external DTD subset, no external entity.
        XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetEntityDeclHandler(parser_.get(), &DatafileParser::EntityDecl);
        XML_SetSkippedEntityHandler(parser_.get(), &DatafileParser::Skipped);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &DatafileParser::Doctype);
    }

    // Runs the handlers for whatever these bytes complete; a tag cut at a block's end waits inside
    // expat for the next call. With `last` set, expat also checks that the document is complete,
    // so it belongs to the final block alone.
    void Feed(const char* bytes, int length, bool last) {
        if (XML_Parse(parser_.get(), bytes, length, last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK)
            return;
        Fail();
    }

  private:
    enum class Text { None, HeaderName, Description, Year, Manufacturer };

    std::int64_t Line() const {
        return static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser_.get()));
    }

    // A recorded refusal comes first: after XML_StopParser expat's own error says only that
    // parsing was aborted, which would hide the reason.
    [[noreturn]] void Fail() {
        if (!refusal_.empty()) throw DatafileError(refusalLine_, refusal_);
        throw DatafileError(Line(), XML_ErrorString(XML_GetErrorCode(parser_.get())));
    }

    // Runs inside expat's callbacks, so it records the fault and stops the parser instead of
    // throwing; XML_Parse then returns an error and Feed throws through Fail. Expat may still make
    // a callback after being stopped, hence the first refusal and its line are kept.
    void Refuse(const std::string& why) {
        if (!refusal_.empty()) return;
        refusal_ = why;
        refusalLine_ = Line();
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    static DatafileParser& Of(void* data) { return *static_cast<DatafileParser*>(data); }

    static void Start(void* data, const XML_Char* element, const XML_Char** attributes) {
        DatafileParser& self = Of(data);
        const std::string_view tag = element;
        // Counted before the tests below, so the root is at depth 1, the header and the entries at
        // 2, and their fields at 3. A description inside a nested element is at 4 or deeper and is
        // not taken.
        ++self.depth_;
        self.text_ = Text::None;
        if (self.depth_ == 1) {
            if (tag != "datafile")
                self.Refuse("the list's first element is <" + std::string(tag) +
                            ">, not <datafile>");
            return;
        }
        if (self.depth_ == 2) {
            self.inHeader_ = tag == "header";
            self.inEntry_ = tag == "game" || tag == "machine";
            if (self.inEntry_) {
                // Has to happen here, while the start tag is still expat's current event; in a
                // later callback the input context would point at other bytes.
                if (self.externalSubset_) self.RefuseUnknownEntityInTag();
                DatafileEntry& entry = self.entry_;
                // The same entry_ serves the whole list and CharData appends to it, so text left
                // from the previous entry would run into this one.
                entry.name.clear();
                entry.description.clear();
                entry.year.clear();
                entry.manufacturer.clear();
                entry.line = self.Line();
                // Names and values alternate up to a null pointer: the name at i, its value at i +
                // 1. An entry without the attribute keeps an empty name.
                for (int i = 0; attributes[i]; i += 2)
                    if (std::strcmp(attributes[i], "name") == 0) entry.name = attributes[i + 1];
            }
            return;
        }
        if (self.depth_ != 3) return;
        if (self.inHeader_ && tag == "name") self.text_ = Text::HeaderName;
        if (!self.inEntry_) return;
        if (tag == "description") self.text_ = Text::Description;
        if (tag == "year") self.text_ = Text::Year;
        if (tag == "manufacturer") self.text_ = Text::Manufacturer;
    }

    static void End(void* data, const XML_Char*) {
        DatafileParser& self = Of(data);
        // depth_ is still the closing element's own depth here, as it goes down only below. The
        // entry is handed on at its closing tag, once its fields have been read.
        if (self.depth_ == 2) {
            if (self.inEntry_) self.sink_.Entry(self.entry_);
            self.inHeader_ = self.inEntry_ = false;
        }
        // Passed on when the element closes, since CharData may have delivered the name in several
        // pieces.
        if (self.depth_ == 3 && self.text_ == Text::HeaderName) self.sink_.ListName(self.name_);
        --self.depth_;
        self.text_ = Text::None;
    }

    // Expat may split one run of text, at a block's end or around an entity reference, so each
    // piece is appended and none replaces the last. The piece is not null-terminated; `length` is
    // its bound.
    static void CharData(void* data, const XML_Char* text, int length) {
        DatafileParser& self = Of(data);
        std::string* into = nullptr;
        switch (self.text_) {
            case Text::None:
                return;
            case Text::HeaderName:
                into = &self.name_;
                break;
            case Text::Description:
                into = &self.entry_.description;
                break;
            case Text::Year:
                into = &self.entry_.year;
                break;
            case Text::Manufacturer:
                into = &self.entry_.manufacturer;
                break;
        }
        into->append(text, static_cast<std::size_t>(length));
    }

    static void EntityDecl(void* data, const XML_Char* name, int, const XML_Char*, int,
                           const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        // Refused at the declaration itself, before a reference could expand it.
        Of(data).Refuse("the list declares an entity (" + std::string(name) +
                        "); a datafile needs none");
    }

    static void Doctype(void* data, const XML_Char*, const XML_Char* systemId, const XML_Char*,
                        int) {
        // Remembered for Start, which looks into the tags of entries only when the DOCTYPE names a
        // DTD by system identifier; an internal subset alone gives null here.
        Of(data).externalSubset_ = systemId != nullptr;
    }

    // With a DTD outside the file (which is never read), the parser leaves an entity it does
    // not know out of an attribute without a word; an entry's name must not lose part of itself
    // in silence, so the tag's own bytes are looked at.
    void RefuseUnknownEntityInTag() {
        // offset is where the start tag begins in expat's buffer, and length counts its bytes in
        // the list's own encoding, not in the UTF-8 the handlers receive.
        int offset = 0, size = 0;
        const char* buffer = XML_GetInputContext(parser_.get(), &offset, &size);
        const int length = XML_GetCurrentByteCount(parser_.get());
        if (!buffer || offset + length > size) return;
        std::string_view tag(buffer + offset, static_cast<std::size_t>(length));
        // In UTF-16 the tag's ASCII characters are a byte beside a zero byte ("<\0" or "\0<"):
        // the tag is looked at one code unit a character, any other unit standing as '?'.
        std::string narrow;
        if (tag.size() >= 2 && (tag[0] == '\0' || tag[1] == '\0')) {
            // The place of the low byte in each pair: 0 in little-endian, 1 in big-endian. The
            // other byte must be zero for the character to be kept: U+0126 in little-endian is 26
            // 01, and its 26 alone would pass for an '&'.
            const std::size_t low = tag[1] == '\0' ? 0 : 1;
            for (std::size_t at = 0; at + 1 < tag.size(); at += 2)
                narrow += tag[at + 1 - low] == '\0' ? tag[at + low] : '?';
            tag = narrow;
        }
        // In well-formed XML a bare '&' in a tag begins a reference, so what stands between it and
        // the next ';' is a name to check. Character references and the five predefined names are
        // expanded by expat and passed over: in "A &amp; B &eacute;" the loop skips amp and
        // refuses eacute.
        for (std::size_t at = tag.find('&'); at != std::string_view::npos;
             at = tag.find('&', at + 1)) {
            const std::size_t end = tag.find(';', at);
            if (end == std::string_view::npos) break;
            const std::string_view name = tag.substr(at + 1, end - at - 1);
            if (name.empty() || name[0] == '#' || name == "amp" || name == "lt" || name == "gt" ||
                name == "quot" || name == "apos")
                continue;
            Refuse("unknown entity &" + std::string(name) + ";");
            return;
        }
    }

    // The counterpart for element text, where expat does report an entity it leaves out.
    static void Skipped(void* data, const XML_Char* name, int) {
        Of(data).Refuse("unknown entity &" + std::string(name) + ";");
    }

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    DatafileSink& sink_;
    DatafileEntry entry_;
    std::string name_;
    int depth_ = 0;
    bool inHeader_ = false;
    bool inEntry_ = false;
    bool externalSubset_ = false;
    Text text_ = Text::None;
    // Empty means nothing was refused; Refuse and Fail both test it so.
    std::string refusal_;
    std::int64_t refusalLine_ = 0;
};

// The list's form, from its first bytes: XML begins with "<" (after a byte-order mark and
// spaces) or is UTF-16; the text form begins with a word.
bool LooksLikeXml(std::string_view start) {
    if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
    if (start.starts_with("\xFE\xFF") || start.starts_with("\xFF\xFE")) return true;
    // A big-endian '<' is the bytes 00 3C, so the zero comes first.
    if (!start.empty() && start[0] == '\0') return true;  // UTF-16 without its mark
    while (!start.empty() &&
           (start[0] == ' ' || start[0] == '\t' || start[0] == '\r' || start[0] == '\n'))
        start.remove_prefix(1);
    // Empty input goes to the XML parser, which fails it for having no element. A list that starts
    // with "game (" stops at the 'g' and is taken as the text form.
    return start.empty() || start[0] == '<' || (start.size() > 1 && start[1] == '\0');
}

// Feeds blocks to the reader of the form the first block shows.
class FormReader {
  public:
    explicit FormReader(DatafileSink& sink) : sink_(sink) {}
    void Feed(const char* bytes, std::size_t length, bool last) {
        // Decided on the first call and kept: later blocks start in the middle of the list and say
        // nothing of its form.
        if (!xml_ && !text_) {
            if (LooksLikeXml(std::string_view(bytes, length)))
                xml_ = std::make_unique<DatafileParser>(sink_);
            else
                text_ = std::make_unique<DatafileTextReader>(sink_);
        }
        if (xml_)
            xml_->Feed(bytes, static_cast<int>(length), last);
        else
            text_->Feed(bytes, length, last);
    }

  private:
    DatafileSink& sink_;
    std::unique_ptr<DatafileParser> xml_;
    std::unique_ptr<DatafileTextReader> text_;
};

}  // namespace

void ReadDatafile(const std::string& path, DatafileSink& sink) {
    const bool standardInput = path == kStandardInput;
    // The + turns the lambda into a plain function pointer, so both branches have one type. The
    // standard input is left open by a deleter that does nothing, and unique_ptr calls no deleter
    // for a null file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        standardInput ? stdin : std::fopen(path.c_str(), "rb"),
        standardInput ? +[](std::FILE*) { return 0; } : &std::fclose);
    const std::string shown = standardInput ? "the standard input" : path;
    if (!file) throw DatafileError(0, "cannot open " + shown + ": " + std::strerror(errno));
    FormReader reader(sink);
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        // fread fills the block unless the input ends or fails, so a short count without an error
        // is the end. A file of exactly 65536 bytes gives one full block, then an empty one with
        // `last` set.
        const std::size_t got = std::fread(block.get(), 1, kBlock, file.get());
        if (got < static_cast<std::size_t>(kBlock) && std::ferror(file.get()))
            throw DatafileError(0, "cannot read " + shown + ": " + std::strerror(errno));
        const bool last = got < static_cast<std::size_t>(kBlock);
        reader.Feed(block.get(), got, last);
        if (last) break;
    }
}

void ParseDatafile(std::string_view text, DatafileSink& sink) {
    FormReader reader(sink);
    // Strictly greater, so a text of exactly 65536 bytes goes whole to the final Feed. That call
    // is made for empty text too, since an unfinished list is noticed only when `last` is set.
    while (text.size() > static_cast<std::size_t>(kBlock)) {
        reader.Feed(text.data(), kBlock, false);
        text.remove_prefix(kBlock);
    }
    reader.Feed(text.data(), text.size(), true);
}

Datafile ParseDatafile(std::string_view text) {
    Datafile list;
    ParseDatafile(text, list);
    return list;
}

}  // namespace tally
