#include "import/statement.h"
#include "import/camt_reader.h"
#include "import/csv_reader.h"
#include "import/import_values.h"
#include "import/mt940_reader.h"
#include "import/zip_reader.h"

namespace {
// A cp437 name for a message, cut in the middle so that both ends still show.
std::string NameForMessage(const std::string& cp437Name) {
    constexpr size_t Columns = 50;
    if (cp437Name.size() <= Columns) return cp437Name;
    return cp437Name.substr(0, 20) + "..." + cp437Name.substr(cp437Name.size() - (Columns - 23));
}

// A reader's reason reads on after the name: "ist kein ..." with a blank, "Zeile 5: ..." after
// a comma.
std::string Refusal(const std::string& source, const std::string& why) {
    bool predicate = !why.empty() && why[0] >= 'a' && why[0] <= 'z';
    return NameForMessage(source) + (predicate ? " " : ", ") + why;
}

bool LooksBinary(std::string_view bytes) {
    std::string_view start = bytes.substr(0, 4096);
    return start.find('\0') != std::string_view::npos;
}

enum class Kind { Camt, Mt940, Csv, Other };

Kind Recognise(std::string_view bytes) {
    if (LooksLikeXml(bytes)) return Kind::Camt;
    if (LooksBinary(bytes)) return Kind::Other;
    if (LooksLikeMt940(bytes)) return Kind::Mt940;
    return Kind::Csv;
}

// One statement file, not an archive; "" or the reason it is refused.
std::string ReadOne(std::string_view bytes, const std::string& source, const ImportMapping& mapping,
                    std::vector<Statement>& out) {
    switch (Recognise(bytes)) {
    case Kind::Camt: return ReadCamt(bytes, source, out);
    case Kind::Mt940: return ReadMt940(TextAsUtf8(bytes), source, out);
    case Kind::Csv: return ReadCsv(bytes, source, mapping, out);
    case Kind::Other: break;
    }
    return "ist kein Kontoauszug (CAMT, MT940 oder CSV)";
}

// In an archive a text that is neither XML nor MT940 is read as CSV only when named so: a
// readme.txt beside the statements is passed over, not refused as a CSV without columns.
bool IsCsvName(const std::string& name) {
    std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".csv";
}
}  // namespace

ImportResult ReadStatements(std::string_view bytes, const std::string& fileName, const ImportMapping& mapping) {
    ImportResult r;
    if (bytes.size() > MaxStatementFileBytes) {
        r.Error = Refusal(fileName, "ist gr\x94\xE1" "er als " + std::to_string(MaxStatementFileBytes >> 20) + " MB");
        return r;
    }
    if (!LooksLikeZip(bytes)) {
        if (std::string why = ReadOne(bytes, fileName, mapping, r.Statements); !why.empty()) {
            r.Statements.clear();
            r.Error = Refusal(fileName, why);
        }
        return r;
    }
    std::vector<ZipMember> members;
    if (std::string why = ReadZip(bytes, members); !why.empty()) {
        r.Error = Refusal(fileName, why);
        return r;
    }
    // Banks put a PDF or a note beside the statements: members that are no statement are
    // passed over by name, but a statement that cannot be read refuses the whole archive.
    for (const ZipMember& m : members) {
        std::string source = fileName + "/" + m.Name;
        if (LooksLikeZip(m.Bytes)) {
            r.Statements.clear();
            r.Error = Refusal(source, "ist ein ZIP-Archiv im ZIP-Archiv (nicht unterst\x81tzt)");
            return r;
        }
        Kind kind = Recognise(m.Bytes);
        if (kind == Kind::Other || (kind == Kind::Csv && !IsCsvName(m.Name))) {
            r.PassedOver.push_back(source);
            continue;
        }
        if (std::string why = ReadOne(m.Bytes, source, mapping, r.Statements); !why.empty()) {
            r.Statements.clear();
            r.PassedOver.clear();
            r.Error = Refusal(source, why);
            return r;
        }
    }
    if (r.Statements.empty()) {
        r.PassedOver.clear();
        r.Error = Refusal(fileName, "enth\x84lt keinen Kontoauszug");
    }
    return r;
}
