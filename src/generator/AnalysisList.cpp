/*
 * Joins the rows into one wiping text: password "Ab1x", key "123", length 4 give "Ab1x123", "4",
 * empty line.
 */
#include "AnalysisList.h"

namespace tarvonel::generator {

SecureString analysisListFile(std::span<const AnalysisRow> rows)
{
    SecureString text;
    for (const AnalysisRow& row : rows) {
        text.append(row.password.view()).append(row.setKey).append("\r\n");
        text.append(std::to_string(row.length)).append("\r\n\r\n");
    }
    return text;
}

} // namespace tarvonel::generator
