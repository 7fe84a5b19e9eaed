// SPDX-License-Identifier: MIT
#include "reports/datafile_reader.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tally {

namespace {

constexpr int kBlock = 1 << 16;

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

class DatafileParser {
  public:
    DatafileParser() : parser_(XML_ParserCreate("UTF-8")) {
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

    void Feed(const char* bytes, int length, bool last) {
        if (XML_Parse(parser_.get(), bytes, length, last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK)
            return;
        Fail();
    }

    Datafile Take() { return std::move(list_); }

  private:
    enum class Text { None, HeaderName, Description, Year, Manufacturer };

    std::int64_t Line() const {
        return static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser_.get()));
    }

    [[noreturn]] void Fail() {
        if (!refusal_.empty()) throw DatafileError(refusalLine_, refusal_);
        throw DatafileError(Line(), XML_ErrorString(XML_GetErrorCode(parser_.get())));
    }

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
                if (self.externalSubset_) self.RefuseUnknownEntityInTag();
                DatafileEntry entry;
                entry.line = self.Line();
                for (int i = 0; attributes[i]; i += 2)
                    if (std::strcmp(attributes[i], "name") == 0) entry.name = attributes[i + 1];
                self.list_.entries.push_back(std::move(entry));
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
        if (self.depth_ == 2) self.inHeader_ = self.inEntry_ = false;
        --self.depth_;
        self.text_ = Text::None;
    }

    static void CharData(void* data, const XML_Char* text, int length) {
        DatafileParser& self = Of(data);
        std::string* into = nullptr;
        switch (self.text_) {
            case Text::None:
                return;
            case Text::HeaderName:
                into = &self.list_.name;
                break;
            case Text::Description:
                into = &self.list_.entries.back().description;
                break;
            case Text::Year:
                into = &self.list_.entries.back().year;
                break;
            case Text::Manufacturer:
                into = &self.list_.entries.back().manufacturer;
                break;
        }
        into->append(text, static_cast<std::size_t>(length));
    }

    static void EntityDecl(void* data, const XML_Char* name, int, const XML_Char*, int,
                           const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        Of(data).Refuse("the list declares an entity (" + std::string(name) +
                        "); a datafile needs none");
    }

    static void Doctype(void* data, const XML_Char*, const XML_Char* systemId, const XML_Char*,
                        int) {
        Of(data).externalSubset_ = systemId != nullptr;
    }

    // With a DTD outside the file (which is never read), the parser leaves an entity it does
    // not know out of an attribute without a word; an entry's name must not lose part of itself
    // in silence, so the tag's own bytes are looked at.
    void RefuseUnknownEntityInTag() {
        int offset = 0, size = 0;
        const char* buffer = XML_GetInputContext(parser_.get(), &offset, &size);
        const int length = XML_GetCurrentByteCount(parser_.get());
        if (!buffer || offset + length > size) return;
        const std::string_view tag(buffer + offset, static_cast<std::size_t>(length));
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

    static void Skipped(void* data, const XML_Char* name, int) {
        Of(data).Refuse("unknown entity &" + std::string(name) + ";");
    }

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    Datafile list_;
    int depth_ = 0;
    bool inHeader_ = false;
    bool inEntry_ = false;
    bool externalSubset_ = false;
    Text text_ = Text::None;
    std::string refusal_;
    std::int64_t refusalLine_ = 0;
};

}  // namespace

Datafile ReadDatafile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) throw DatafileError(0, "cannot open " + path + ": " + std::strerror(errno));
    DatafileParser parser;
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        const std::size_t got = std::fread(block.get(), 1, kBlock, file.get());
        if (got < static_cast<std::size_t>(kBlock) && std::ferror(file.get()))
            throw DatafileError(0, "cannot read " + path + ": " + std::strerror(errno));
        const bool last = got < static_cast<std::size_t>(kBlock);
        parser.Feed(block.get(), static_cast<int>(got), last);
        if (last) break;
    }
    return parser.Take();
}

Datafile ParseDatafile(std::string_view text) {
    DatafileParser parser;
    while (text.size() > static_cast<std::size_t>(kBlock)) {
        parser.Feed(text.data(), kBlock, false);
        text.remove_prefix(kBlock);
    }
    parser.Feed(text.data(), static_cast<int>(text.size()), true);
    return parser.Take();
}

}  // namespace tally
