// A CAMT file of any bytes: read or refused, never more, and what is read is in range. Input
// that does not start as XML is taken as the inside of a statement, so that the fuzzer reaches
// the entries without first finding the whole frame.
#include <cstdint>
#include <string>
#include <string_view>
#include "import/camt_reader.h"
#include "statement_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string framed;
    if (bytes.find("Document") == std::string_view::npos) {
        framed = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><Stmt>";
        framed += bytes;
        framed += "</Stmt></BkToCstmrStmt></Document>";
        bytes = framed;
    }
    std::vector<Statement> out;
    std::string error = ReadCamt(bytes, "F.XML", out);
    CheckStatements(error, out);
    return 0;
}
