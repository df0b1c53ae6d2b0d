// The players section: how many meet each fate, and how many levels each
// one moves at the next grant.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "designer/impact/ImpactPlayers.h"
#include "designer/report/ReportHtml.h"
#include "designer/report/ReportSections.h"

namespace refhost {
namespace {

// Level changes beyond this many levels share the histogram's last bar.
constexpr int kWidestChange = 20;
// Only the first twenty skipped lines are listed, though the outcomes table counts them all.
constexpr size_t kMostSkippedLinesShown = 20;

// A change of 0 reads "0" and positive changes get a plus sign. The two clamped ends add "or more"
// or "or fewer", so a rise of 25 levels is shown as "+20 or more".
std::string ChangeLabel(int change) {
    std::string label = (change > 0 ? "+" : "") + std::to_string(change);
    if (std::abs(change) == kWidestChange) label += change > 0 ? " or more" : " or fewer";
    return label;
}

std::string Histogram(const PlayersImpact& players) {
    std::map<int, size_t> changes;
    for (const PlayerOutcome& o : players.outcomes)
        ++changes[std::clamp(o.levelAfter - o.player.level, -kWidestChange, kWidestChange)];
    // Starting at 1 rules out a division by zero below; with no outcomes there are no rows to
    // divide for anyway.
    size_t most = 1;
    for (const auto& [change, count] : changes) most = std::max(most, count);
    std::string rows;
    for (const auto& [change, count] : changes) {
        // Each width is a whole percent of the tallest bar, rounded down, so counts 3 and 7 give
        // 42% and 100%.
        const std::string bar = "<div style=\"width:" + std::to_string(count * 100 / most) + "%\"></div>";
        rows += Row({Element("th", HtmlText(ChangeLabel(change))), Element("td", bar, "class=\"bar\""),
                     NumberCell(static_cast<int64_t>(count))},
                    "class=\"change\" data-change=\"" + std::to_string(change) + "\"");
    }
    return "<h3>Level change at the next grant</h3>\n" +
           Element("table", Heads({"levels", "", "players"}) + Element("tbody", rows),
                   "class=\"histogram\"") +
           "\n";
}

std::string Outcomes(const ReportInputs& in) {
    const PlayerCounts n = CountOutcomes(in.onPlayers);
    // The rows come in this fixed order, ending with the number of skipped lines of the players
    // file.
    const std::vector<std::pair<std::string, size_t>> counts = {
        {"rise at their next grant", n.rises},
        {"of them by more than one level", n.jumps},
        {"are above the new MaxLevel " + std::to_string(in.onPlayers.maxLevel), n.above},
        {"at the top lose their experience at the next grant", n.discarded},
        {"stay where the new curve stops them", n.stopped},
        {"see no change beyond the grant", n.unaffected},
        {"lines of the players file skipped", in.players.badLines.size()}};
    std::string rows;
    for (const auto& [what, count] : counts)
        rows += Row({NumberCell(static_cast<int64_t>(count)), Cell(what)});
    return Element("table", Element("tbody", rows), "class=\"outcomes\"") + "\n";
}

}  // namespace

std::string PlayersSection(const ReportInputs& in) {
    // The count paragraph is built only from a number and fixed text, so it is not escaped.
    std::string text = "<section id=\"players\">\n<h2>Players</h2>\n" +
                       Element("p", std::to_string(in.onPlayers.outcomes.size()) +
                                        " players run through the module on the new curve.") +
                       "\n" + Outcomes(in);
    std::string skipped;
    for (size_t i = 0; i < in.players.badLines.size() && i < kMostSkippedLinesShown; ++i)
        skipped += Element("li", HtmlText(in.players.badLines[i]));
    if (!skipped.empty()) text += Element("ul", skipped, "class=\"skipped\"") + "\n";
    return text + Histogram(in.onPlayers) + "</section>\n";
}

}  // namespace refhost
