// levelhost report: the page opened in headless Chromium with its script
// on (the curve's points, the finding rows against `check --json`, the
// log switch, the hover box, no script error, nothing fetched), on the
// bundled resources and on a change with findings, stops and players; the
// page's size and summaries for long curves; the command's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "designer/report/ReportCharts.h"
#include "designer/report/ReportPage.h"
#include "tests/support/HeadlessBrowser.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::HeadlessBrowser;
using testsupport::RunLevelhostArgs;
using testsupport::TempDir;

std::string Bundled(const std::string& file) {
    return TempDir::Read(std::string(testpaths::kSourceDir) + "/resources/" + file);
}

// A resource folder under `dir`: the bundled one with its level file replaced.
std::string Folder(const TempDir& dir, const std::string& name, const std::string& levels) {
    for (const char* file :
         {"Struct/LevelSystem.xml", "Player/Player.lua", "FarmAFK/FarmAFKC_CalcConsume.lua"})
        dir.Write(name + "/" + file, Bundled(file));
    dir.Write(name + "/Rule/LevelDefine.ini", levels);
    return dir.Path() + name + "/";
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

size_t CheckJsonFindings(const std::string& resources) {
    const auto run = RunLevelhostArgs({"check", "--json", "--resources", resources});
    EXPECT_LE(run.status, 1) << run.err;
    return Count(run.out, "{\"file\":");
}

// Number() of an evaluated expression, -1 when it is not a number.
long Number(HeadlessBrowser& browser, const std::string& expression) {
    const std::string text = browser.Evaluate(expression);
    return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit) ? std::stol(text) : -1;
}

// Scrolls the element into view and returns its centre as "x,y".
bool CentreOf(HeadlessBrowser& browser, const std::string& element, double& x, double& y) {
    const std::string at =
        browser.Evaluate("(function(){var e=" + element +
                         ";e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                         "return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
    return std::sscanf(at.c_str(), "%lf,%lf", &x, &y) == 2;
}

// The page in a browser; when it cannot be opened, Error() says why.
struct OpenPage {
    HeadlessBrowser browser;
    bool opened;
    explicit OpenPage(const std::string& path)
        : opened(browser.Start(1000, 800) && browser.Open("file://" + path)) {}
    std::string Visible(const std::string& inside) const {
        return "document.querySelector('#curve div:not([hidden]) " + inside + "')";
    }
    std::string AxisClass() {
        return browser.Evaluate(Visible(".panel-cost .axis-y") + ".getAttribute('class')");
    }
    std::string AxisLabels() {
        return browser.Evaluate(
            "[...document.querySelectorAll('#curve div:not([hidden]) .panel-cost .axis-y text')]"
            ".map(t=>t.textContent).join(' ')");
    }
    // The hover box after moving the mouse over the column of `level`.
    std::string HoverText(int level) {
        double x = 0, y = 0;
        const std::string column = Visible(".column[data-x=\"" + std::to_string(level) + "\"]");
        if (!CentreOf(browser, column, x, y) || !browser.MoveMouse(x, y))
            return "(no column: " + browser.Error() + ")";
        return browser.Evaluate(
            "(document.getElementById('tip').hidden?'hidden':'')+document.getElementById('tip').textContent");
    }
    // Clicks the switch; false when it could not.
    bool ClickSwitch() {
        double x = 0, y = 0;
        return CentreOf(browser, "document.getElementById('scale-switch')", x, y) && browser.Click(x, y);
    }
    // What every page must hold to: the switch changes the axis, no script
    // error, nothing fetched from outside the page.
    void ExpectSwitchAndNoErrors() {
        const std::string linearLabels = AxisLabels();
        EXPECT_EQ(AxisClass(), "axis axis-y");
        ASSERT_TRUE(ClickSwitch()) << browser.Error();
        EXPECT_EQ(AxisClass(), "axis axis-y axis-log");
        EXPECT_NE(AxisLabels(), linearLabels);
        EXPECT_EQ(browser.Evaluate("document.getElementById('scale-switch').getAttribute('aria-pressed')"),
                  "true");
        ASSERT_TRUE(ClickSwitch()) << browser.Error();
        EXPECT_EQ(AxisClass(), "axis axis-y");
        for (const std::string& error : browser.ScriptErrors()) ADD_FAILURE() << "script error: " << error;
        for (const std::string& url : browser.Requests())
            EXPECT_TRUE(url.rfind("file://", 0) == 0 || url.rfind("data:", 0) == 0)
                << "the page fetched " << url;
    }
};

// Levels 30.. of the bundled curve cost a fifth less in the copy, and its
// top is 55: the change the designer docs show.
std::string ChangedCopy() {
    std::string text = Bundled("Rule/LevelDefine.ini"), out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        const int level = std::atoi(line.c_str());
        if (line.rfind("MaxLevel=", 0) == 0) line = "MaxLevel=55";
        if (level >= 30 && line.find('=') != std::string::npos)
            line = std::to_string(level) + "=" +
                   std::to_string(std::atol(line.c_str() + line.find('=') + 1) * 4 / 5);
        out += line + "\n";
    }
    return out;
}

TEST(ReportInBrowser, BundledResourcesComparedWithAChangedCopy) {
    const TempDir dir;
    const std::string old = Folder(dir, "old", ChangedCopy());
    const std::string page = dir.Path() + "report.html";
    const std::string pace = std::string(testpaths::kSourceDir) + "/resources/Pace/DefaultPace.ini";
    const auto run = RunLevelhostArgs({"report", "--compare", old, "--pace", pace, "--html", page});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto csv = RunLevelhostArgs({"curve", "--csv"});
    const long levels = static_cast<long>(Count(csv.out, "\n")) - 1;  // all listed: no tail of zeros
    ASSERT_EQ(levels, 60);

    OpenPage open(page);
    ASSERT_TRUE(open.opened) << open.browser.Error();
    HeadlessBrowser& browser = open.browser;
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#curve .scale-linear .column').length"), levels);
    EXPECT_EQ(Number(browser, "document.getElementById('curve').dataset.drawn"), levels);
    // A dot on the cost of every level from 2, on both curves' scales.
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#curve .scale-linear .series-cost circle').length"),
              levels - 1);
    EXPECT_EQ(
        Number(browser, "document.querySelectorAll('#curve .scale-linear polyline.old-series-cost').length"),
        1);
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#check tr.finding').length"),
              static_cast<long>(CheckJsonFindings(std::string(testpaths::kSourceDir) + "/resources")));
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#pace .column').length"), levels - 1);
    EXPECT_NE(browser.Evaluate("document.querySelector('#change pre').textContent").find("new cost"),
              std::string::npos);

    const std::string hover = open.HoverText(30);
    EXPECT_EQ(hover.rfind("level 30\ncost ", 0), 0u) << hover;
    EXPECT_NE(hover.find("hours "), std::string::npos) << hover;
    EXPECT_NE(hover.find("old: cost "), std::string::npos) << hover;
    open.ExpectSwitchAndNoErrors();
    EXPECT_EQ(open.HoverText(30).rfind("level 30\n", 0), 0u) << "the log chart has its hover columns too";
}

// Level 5 has no entry (a stop), level 7 is listed twice, a line of markup
// is no level; the folder's name holds markup too.
constexpr const char* kChangedLevels =
    "[PlayerLevelDefine]\nMaxLevel=12\n[PlayerLevelUpgradeExp]\n"
    "2=100\n3=200\n4=300\n6=500\n7=600\n7=650\n8=700\n9=800\n10=900\n11=1000\n12=1100\n"
    "<img src=x onerror=alert(1)>=5\n";
constexpr const char* kPlayers =
    "{\"id\":\"p1\",\"level\":2,\"exp\":150}\n"
    "{\"id\":\"p2\",\"level\":2,\"exp\":700}\n"
    "{\"id\":\"p3\",\"level\":4,\"exp\":10}\n"
    "{\"id\":\"<b>p4</b>\",\"level\":50,\"exp\":0}\n"
    "not a player\n";

TEST(ReportInBrowser, AChangeWithFindingsStopsAndPlayers) {
    const TempDir dir;
    const std::string now = Folder(dir, "new &<i>x</i>", kChangedLevels);
    const std::string old = std::string(testpaths::kSourceDir) + "/resources/";
    const std::string players = dir.Write("players.jsonl", kPlayers);
    const std::string page = dir.Path() + "report.html";
    const std::string pace = old + "Pace/DefaultPace.ini";
    const auto run = RunLevelhostArgs({"report", "--resources", now, "--compare", old, "--pace", pace,
                                       "--players", players, "--html", page});
    EXPECT_EQ(run.status, 1) << "a players line was skipped";
    EXPECT_NE(run.err.find("players.jsonl:5"), std::string::npos) << run.err;

    OpenPage open(page);
    ASSERT_TRUE(open.opened) << open.browser.Error();
    HeadlessBrowser& browser = open.browser;
    const long findings = static_cast<long>(CheckJsonFindings(now));
    EXPECT_GE(findings, 3);
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#check tr.finding').length"), findings);
    EXPECT_EQ(
        browser.Evaluate("/^(error )*(warning )*$/.test([...document.querySelectorAll('#check tr.finding')]"
                         ".map(r=>r.classList[1]+' ').join(''))"),
        "true")
        << "errors come first";
    // The new curve's 12 levels and the old one's 60, each once.
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#curve .scale-linear .column').length"), 60);
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#curve .scale-linear .series-cost circle').length"),
              3);
    EXPECT_EQ(
        Number(browser,
               "document.querySelectorAll('#curve .scale-linear .series-cost-unreachable circle').length"),
        7);
    EXPECT_EQ(
        Number(browser, "document.querySelectorAll('#curve .scale-linear .panel-cost rect.stop').length"), 1);
    EXPECT_EQ(browser.Evaluate("document.querySelector('#curve .scale-linear .band-label').textContent"),
              "unreachable from level 5");
    EXPECT_EQ(Number(browser, "document.querySelectorAll('#pace rect.stop').length"), 2)
        << "the pace run stops below level 5, marked on both panels";

    // p1 waits (150 of 200), p2 rises two levels to the stop (700 covers 200
    // and 300), p3 stays at the stop, p4 is above the new top; one line skipped.
    EXPECT_EQ(
        browser.Evaluate(
            "[...document.querySelectorAll('#players .outcomes td.number')].map(t=>t.textContent).join(' ')"),
        "1 1 1 0 1 1 1");
    EXPECT_EQ(browser.Evaluate("[...document.querySelectorAll('#players .histogram tr.change')]"
                               ".map(r=>r.dataset.change+':'+r.lastChild.textContent).join(' ')"),
              "0:3 2:1");

    // Markup from the designer's files and paths is text, never elements.
    EXPECT_EQ(Number(browser, "document.querySelectorAll('body img, body i, body b').length"), 0);
    EXPECT_NE(browser.Evaluate("document.getElementById('check').textContent").find("<img src"),
              std::string::npos);
    EXPECT_NE(browser.Evaluate("document.querySelector('header').textContent").find("new &<i>x</i>"),
              std::string::npos);

    const std::string hover = open.HoverText(6);
    EXPECT_EQ(hover.rfind("level 6\ncost 500\ntotal -\n", 0), 0u) << hover;
    open.ExpectSwitchAndNoErrors();
}

// ---- Without a browser ----------------------------------------------------

refhost::LevelCurve NoisyCurve(int32_t levels, int32_t stopAt) {
    refhost::LevelCurve curve;
    curve.maxLevel = levels;
    int64_t total = 0;
    for (int32_t level = 1; level <= levels; ++level) {
        refhost::CurveLevel entry;
        entry.level = level;
        entry.cost = level == 1 ? 0 : level == stopAt ? 0 : 100 + static_cast<int32_t>(int64_t{level} * 7919 % 1000);
        entry.stop = level >= 2 && entry.cost <= 0;
        entry.reachable = stopAt == 0 || level < stopAt;
        total += level >= 2 && entry.reachable ? entry.cost : 0;
        entry.total = entry.reachable ? total : 0;
        curve.levels.push_back(entry);
    }
    return curve;
}

refhost::PaceResult PaceOver(const refhost::LevelCurve& curve) {
    refhost::PaceResult pace;
    pace.startLevel = 1;
    pace.maxLevel = pace.endLevel = curve.maxLevel;
    for (const refhost::CurveLevel& level : curve.levels)
        if (level.level >= 2) pace.levels.push_back({level.level, level.cost, 0.5, 0.5 * (level.level - 1)});
    return pace;
}

TEST(ReportPage, StaysSmallForLongCurves) {
    refhost::ReportOptions options;
    options.resources = "data/";
    const auto everything = [](int32_t levels, size_t findings) {
        refhost::ReportInputs in;
        in.curve = NoisyCurve(levels, 0);
        in.compare = in.withPace = in.withPlayers = true;
        in.oldCurve = NoisyCurve(levels, levels * 4 / 5);
        in.pace = PaceOver(in.curve);
        in.oldPace = PaceOver(in.oldCurve);
        for (int32_t i = 0; i < 1000; ++i)
            in.onPlayers.outcomes.push_back({{std::to_string(i), i % 900 + 1, 10, i + 1}});
        for (size_t i = 0; i < findings; ++i)
            in.findings.rows.emplace_back("data/Rule/LevelDefine.ini", static_cast<int>(i + 4), "level-repeated",
                                          "level 6 is listed again at line 21; the last one wins, so this line "
                                          "is ignored");
        in.findings.errors = findings;
        return in;
    };
    // 1,000 levels with everything on the page, a finding on every line.
    const std::string page = refhost::RenderReportPage(options, everything(1000, 1000), "today");
    EXPECT_LT(page.size(), 1000000u);
    EXPECT_EQ(Count(page, "class=\"column\""), 2 * 1000u + 999u) << "the curve on two scales, the pace run";

    // Long curves are drawn as a summary.
    const std::string compared = refhost::RenderReportPage(options, everything(100000, 1000), "today");
    EXPECT_LT(compared.size(), 1000000u);
    refhost::ReportInputs huge;
    huge.curve = NoisyCurve(2000000, 1500000);
    const std::string summary = refhost::RenderReportPage(options, huge, "today");
    EXPECT_LT(summary.size(), 500000u);
    EXPECT_NE(summary.find("of 2000000 levels drawn"), std::string::npos);
}

TEST(ReportPage, SummaryKeepsEndsOfRunsStopsAndExtremes) {
    // Alike levels: a run is kept by its ends, which draw the same lines.
    refhost::LevelCurve flat = NoisyCurve(5000, 0);
    for (auto& level : flat.levels) level.cost = level.level == 1 ? 0 : level.level < 3000 ? 100 : 200;
    std::vector<int32_t> kept;
    for (const auto& level : refhost::SummarisedCurve(flat, 100).levels) kept.push_back(level.level);
    EXPECT_EQ(kept, (std::vector<int32_t>{1, 2, 2999, 3000, 5000}));

    // Noise: few enough points, the dearest level, the stop and the first
    // unreachable level among them, in order.
    const refhost::LevelCurve noisy = NoisyCurve(100000, 77777);
    const refhost::LevelCurve drawn = refhost::SummarisedCurve(noisy, 1000);
    EXPECT_LE(drawn.levels.size(), 1010u);
    EXPECT_TRUE(std::is_sorted(drawn.levels.begin(), drawn.levels.end(),
                               [](const auto& a, const auto& b) { return a.level < b.level; }));
    const auto has = [&](int32_t level) {
        return std::any_of(drawn.levels.begin(), drawn.levels.end(),
                           [&](const auto& l) { return l.level == level; });
    };
    EXPECT_TRUE(has(1) && has(100000) && has(77777));
    EXPECT_TRUE(has(static_cast<int32_t>(
        std::max_element(noisy.levels.begin(), noisy.levels.end(), [](const auto& a, const auto& b) {
            return a.cost < b.cost;
        })->level)));
}

// Usage errors and the shared exit statuses are in levelhost_cli_test.
TEST(ReportCommand, FailsWithOneLineAndKeepsAnEarlierPage) {
    const TempDir dir;
    const std::string page = dir.Write("page.html", "earlier page");
    const std::string failing =
        std::string(testpaths::kFixtureModules) + "/levelhost_fixture_failing_init.so";
    const testsupport::LevelhostFailure cases[] = {
        {{"report", "--html", page, "--pace", dir.Path() + "none.ini"}, 2, "none.ini"},
        {{"report", "--html", page, "--players", dir.Path() + "none.jsonl"}, 2, "none.jsonl"},
        {{"report", "--html", page, "--module", failing}, 1, "levelhost report: "},
        {{"report", "--html", page, "--compare", dir.Path() + "none/"}, 2, "levelhost report: cannot read "},
        {{"report", "--html", dir.Path() + "no/such/page.html"}, 1, "levelhost report: cannot write "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testsupport::CheckLevelhostFailure(c), "");
        EXPECT_EQ(TempDir::Read(page), "earlier page");
    }
}

}  // namespace
