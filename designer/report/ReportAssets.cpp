// Written for the page rather than taken from a charting library: the
// charts are drawn already (Chart.h), so the page needs only a switch and a
// hover box, and nothing is fetched or bundled.
#include "designer/report/ReportAssets.h"

namespace refhost {

// The selectors match classes the page and its charts carry. The .scale-linear and .scale-log sets
// are shown or hidden through the `hidden` attribute the script sets, not here. The #tip box has
// `pointer-events: none`, so it never takes the mouse from the column under it and does not
// trigger that column's mouseleave. `white-space: pre` keeps the '\n' that describe() joins lines
// with. `position: fixed` matches the client coordinates place() uses.
const char kReportStyle[] = R"CSS(
body { font: 14px/1.45 sans-serif; color: #222; margin: 0 auto; max-width: 1000px; padding: 0 16px 40px; }
h1 { font-size: 22px; margin: 18px 0 6px; }
h2 { font-size: 18px; margin: 28px 0 8px; border-bottom: 1px solid #ddd; padding-bottom: 4px; }
h3 { font-size: 15px; margin: 18px 0 6px; }
table { border-collapse: collapse; margin: 6px 0; }
th, td { text-align: left; padding: 3px 8px; border-bottom: 1px solid #eee; vertical-align: top; }
thead th { border-bottom: 2px solid #ccc; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
.facts th { font-weight: normal; color: #555; }
.files td.digest { font-family: monospace; font-size: 12px; word-break: break-all; }
.finding.error td.severity { color: #b00020; font-weight: bold; }
.finding.warning td.severity { color: #8a5a00; }
.finding.accepted { color: #777; }
.clean { color: #1b7f3b; }
.toolbar { margin: 6px 0; }
button { font: inherit; padding: 3px 10px; border: 1px solid #888; border-radius: 4px;
         background: #f6f6f6; cursor: pointer; }
button[aria-pressed="true"] { background: #dde8f5; border-color: #1f77b4; }
.chart svg { display: block; max-width: 100%; height: auto; }
.chart .column:hover { fill: rgba(31, 119, 180, 0.10); }
pre { background: #f8f8f8; padding: 8px; overflow-x: auto; font-size: 12px; }
.histogram td.bar { width: 420px; }
.histogram td.bar div { background: #1f77b4; height: 12px; }
#tip { position: fixed; pointer-events: none; background: #fff; border: 1px solid #888; border-radius: 4px;
       padding: 4px 8px; font-size: 12px; box-shadow: 0 1px 4px rgba(0, 0, 0, 0.2); white-space: pre; }
.note { color: #555; }
)CSS";

// Rows of data.levels are keyed by their first element, and a column finds its row by
// Number(data-x), so data-x must equal a level exactly; a column with no row shows no box.
// data.pace and data.compare decide which row cells describe() reads. place() keeps the box 8px
// inside the right edge and flips it above the pointer when it would pass the bottom. The switch
// acts only on click: `aria-pressed="true"` means log, so the page must start with the button
// state matching which set is hidden.
const char kReportScript[] = R"JS(
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('report-data').textContent);
  var byLevel = new Map();
  data.levels.forEach(function (row) { byLevel.set(row[0], row); });
  var tip = document.getElementById('tip');

  function number(value) { return value === null ? '-' : value.toLocaleString('en-US'); }
  function hours(value) { return value === null ? '-' : value.toFixed(2) + ' h'; }

  // level, cost, total, hours from the level below, hours from the start,
  // and the old curve's cost, total and hours from the start.
  function describe(row) {
    var lines = ['level ' + row[0], 'cost ' + number(row[1]), 'total ' + number(row[2])];
    if (data.pace) lines.push('hours ' + hours(row[3]) + ', from the start ' + hours(row[4]));
    if (data.compare) {
      var old = 'old: cost ' + number(row[5]) + ', total ' + number(row[6]);
      if (data.pace) old += ', from the start ' + hours(row[7]);
      lines.push(old);
    }
    return lines.join('\n');
  }

  function place(event) {
    var x = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 8);
    var y = event.clientY + 14;
    if (y + tip.offsetHeight > window.innerHeight - 8) y = event.clientY - tip.offsetHeight - 10;
    tip.style.left = x + 'px';
    tip.style.top = y + 'px';
  }

  document.querySelectorAll('.chart .column').forEach(function (column) {
    column.addEventListener('mouseenter', function (event) {
      var row = byLevel.get(Number(column.getAttribute('data-x')));
      if (!row) return;
      tip.textContent = describe(row);
      tip.hidden = false;
      place(event);
    });
    column.addEventListener('mousemove', place);
    column.addEventListener('mouseleave', function () { tip.hidden = true; });
  });

  var scale = document.getElementById('scale-switch');
  if (scale) {
    scale.addEventListener('click', function () {
      var log = scale.getAttribute('aria-pressed') !== 'true';
      scale.setAttribute('aria-pressed', String(log));
      scale.textContent = log ? 'experience axis: log (switch to linear)'
                              : 'experience axis: linear (switch to log)';
      document.querySelectorAll('.scale-linear').forEach(function (e) { e.hidden = log; });
      document.querySelectorAll('.scale-log').forEach(function (e) { e.hidden = !log; });
    });
  }
})();
)JS";

}  // namespace refhost
