#pragma once
// Outside text (setting values, puzzle tokens, command-line words, parser excerpts) echoed into the log
// goes through quoteForLog, so that whatever bytes it holds it stays one short, printable, quoted piece
// of one line: it can never forge a second log line, smuggle a NUL or a broken UTF-8 sequence into the
// log file, or turn a 10 MB value into a 10 MB line.

#include <cstddef>
#include <string>
#include <string_view>

namespace hx {

// Characters (code points, or single bytes of broken UTF-8) kept of an echoed text.
inline constexpr std::size_t kLogQuoteMaxChars = 200;

// Returns `text` in double quotes. Quotation marks and backslashes are escaped with a backslash; line
// breaks and tabs as \n \r \t, NUL as \0, other control bytes and bytes that are not part of valid UTF-8
// as \xNN, C1 controls and the Unicode line and paragraph separators as \uNNNN. Valid UTF-8 otherwise
// passes unchanged. A text longer than `maxChars` characters is cut there and the closing quote is
// followed by "... (N bytes)" giving the whole text's length.
std::string quoteForLog(std::string_view text, std::size_t maxChars = kLogQuoteMaxChars);

}  // namespace hx
