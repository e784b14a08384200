// Reads arbitrary bytes as a card file under a fixed Master Key, and the same bytes as a plain card
// body straight into the parser, checking what every card the reader accepts must satisfy: a well
// shaped tree, storable texts, and a body the writer makes from it that reads back to the same body.
#include "card/CardCodec.h"
#include "card/KeyStore.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tarvonel;
using fuzz::require;

namespace {

// The Master Key of the seed cards in corpus/card_reader.
constexpr std::string_view kMasterKey = "abcde";

void checkCard(const OpenedCard& opened)
{
    const CardData& card = opened.card;
    int previous = -1;
    for (const GroupNode& node : card.Tw2) {
        require(node.depth >= 0 && node.depth <= previous + 1, "the tree starts at the top and never skips a level");
        require(CardData::IsStorableText(node.text), "node texts are storable");
        previous = node.depth;
    }
    require(card.ListIndex.size() == card.Lv_pas1.size(), "ListIndex has a line per record");
    for (std::size_t i = 0; i < card.Lv_pas1.size(); ++i) {
        require(card.ListIndex[i] == card.Lv_pas1[i].ABX && card.Lv_pas1[i].ABX >= 0, "group indexes are numbers");
        require(card.Lv_pas1[i].IsStorable(), "record texts are storable");
    }
    require(card.Lv_list.empty() && !card.HasSearchResultNode(), "a read card has no program state");

    const auto body = BuildCardBody(card, opened.recordKeyLine);
    require(body.has_value(), "every card read can be written");
    const auto again = ParseCardBody(*body);
    require(again.has_value(), "what the writer writes, the reader reads");
    require(again->recordKeyLine == opened.recordKeyLine, "the record key line comes back");
    const auto rewritten = BuildCardBody(again->card, again->recordKeyLine);
    require(rewritten.has_value() && *rewritten == *body, "a written card reads back to the same body");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const SecureString master = MakeMasterString(kMasterKey);
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const CardReadResult read = ReadCard(input, master);
    require(read || read.error != CardReadError::CannotOpen, "bytes in memory are always readable");
    if (read)
        checkCard(read.opened);

    if (const auto opened = ParseCardBody(input))
        checkCard(*opened);
    return 0;
}
