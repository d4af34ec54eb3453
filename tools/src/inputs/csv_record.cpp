/*
 * Splits CSV text into records one field at a time and guesses the separator from a header line.
 * The caller reads the first line of a record and passes it in; the reader fetches further lines
 * from the same input only while a quote is open. After a call the input therefore stands at the
 * end of the record, ready for the next line.
 */
#include "inputs/csv_record.h"

#include <cctype>

#include "app/cli.h"

namespace tool {
namespace {

// A record may span lines, but no more text than one long line may hold.
constexpr std::size_t kLongestRecord = 1 << 20;

bool space(char c) { return c == ' ' || c == '\t'; }

}  // namespace

char detectSeparator(const std::string& header) {
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (char c : header) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        commas += c == ',';
        semicolons += c == ';';
    }
    // A tie, including a header with neither character, goes to the comma.
    return semicolons > commas ? ';' : ',';
}

std::vector<std::string> readCsvRecord(TextInput& in, const std::string& first, char separator) {
    // Kept for messages, which name the line where the record starts even when the error lies
    // further down.
    const std::int64_t startLine = in.lineNumber();
    auto bad = [&](const std::string& what) -> void {
        fail(kFailed, "line " + std::to_string(startLine) + ": " + what);
    };
    std::vector<std::string> fields;
    std::string text = first, field;
    std::size_t i = 0;
    for (;;) {  // one field
        field.clear();
        while (i < text.size() && space(text[i])) ++i;
        if (i < text.size() && text[i] == '"') {
            ++i;
            for (;;) {
                if (i == text.size()) {  // the quotes hold a line break
                    std::string next;
                    if (!in.readLine(next))
                        bad("field " + std::to_string(fields.size() + 1) +
                            " opens a quote that is never closed");
                    text += '\n';
                    text += next;
                    field += '\n';
                    if (text.size() > kLongestRecord)
                        bad("a quoted field runs on for more than 1 MB");
                    continue;
                }
                const char c = text[i++];
                if (c != '"') {
                    field += c;
                } else if (i < text.size() && text[i] == '"') {
                    // Two quotes inside a quoted field stand for one: "a ""b""" reads as a "b".
                    field += '"';
                    ++i;
                } else {
                    break;
                }
            }
            while (i < text.size() && space(text[i])) ++i;
            // Only blanks may stand between the closing quote and the separator or the end of the
            // text.
            if (i < text.size() && text[i] != separator)
                bad("text after the closing quote of field " + std::to_string(fields.size() + 1) +
                    "; a quote inside a quoted field is written \"\"");
        } else {
            while (i < text.size() && text[i] != separator) {
                if (text[i] == '"')
                    bad("a quote inside field " + std::to_string(fields.size() + 1) +
                        ", which does not start with one; quote the whole field and write \"\" for "
                        "the quote");
                // Blanks inside the field are kept and those at its end are trimmed below; a
                // quoted field keeps the blanks within its quotes.
                field += text[i++];
            }
            while (!field.empty() && space(field.back())) field.pop_back();
        }
        fields.push_back(field);
        // Tested before stepping over the separator, so a trailing one yields a last empty field:
        // a,b, gives three fields, and an empty text gives one.
        if (i == text.size()) return fields;
        ++i;  // the separator
    }
}

}  // namespace tool
