# Turns Google Benchmark JSON output into the ratio table (Markdown).
#
#   awk -f ratio_table.awk ratios.txt result1.json result2.json ...
#
# The first file is the row list (see ratios.txt); the others are the JSON
# files of one run. For each benchmark the median of its repetitions is used
# when the run had repetitions, else its one measurement; times are CPU
# times in nanoseconds, but for benchmarks timed by hand ("manual_time": a
# child process timing itself), whose measured time is their real time.
# A benchmark that reported an error shows "error".
# A row whose goal is "counter:NAME<=X" shows our benchmark's counter NAME
# in the ratio column (no times). Prints the table, then one line
# "goals met: X of Y"; exits 0.

function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function unquote(s) { sub(/^[^:]*:[ \t]*/, "", s); sub(/,[ \t]*$/, "", s); gsub(/"/, "", s); return s }
function to_ns(value, unit) {
    if (unit == "us") return value * 1e3
    if (unit == "ms") return value * 1e6
    if (unit == "s") return value * 1e9
    return value
}
function show_time(ns) {
    if (ns == "") return "n/a"
    if (ns >= 1e6) return sprintf("%.2f ms", ns / 1e6)
    if (ns >= 1e3) return sprintf("%.2f us", ns / 1e3)
    return sprintf("%.1f ns", ns)
}
function show_allocs(a) { return a == "" ? "" : sprintf("%.2f", a) }

# Ends one benchmark object of the JSON: keeps its time and counters.
function keep(   key) {
    if (name == "") return
    key = name
    if (name ~ /\/manual_time$/) cpu = real
    if (error == "true") { failed[key] = 1 }
    else if (type == "aggregate" && aggregate == "median") {
        median[key] = to_ns(cpu, unit); if (allocs != "") median_allocs[key] = allocs
    } else if (type != "aggregate") {
        single[key] = to_ns(cpu, unit); if (allocs != "") single_allocs[key] = allocs
    }
    for (c in pending) {
        if (type == "aggregate" && aggregate == "median") median_counter[key, c] = pending[c]
        else if (type != "aggregate") single_counter[key, c] = pending[c]
    }
    split("", pending)
    name = ""; type = ""; aggregate = ""; cpu = ""; real = ""; unit = ""; allocs = ""; error = ""
}

FNR == 1 { file_index++ }

file_index == 1 {
    if ($0 ~ /^[ \t]*#/ || $0 ~ /^[ \t]*$/) next
    n = split($0, field, "|")
    if (n < 6) next
    rows++
    group[rows] = trim(field[1]); label[rows] = trim(field[2])
    ours[rows] = trim(field[3]); base[rows] = trim(field[4])
    goal[rows] = trim(field[5]); goal_text[rows] = trim(field[6])
    next
}

/^[ \t]*"run_name":/ { name = unquote($0) }
/^[ \t]*"run_type":/ { type = unquote($0) }
/^[ \t]*"aggregate_name":/ { aggregate = unquote($0) }
/^[ \t]*"cpu_time":/ { cpu = unquote($0) + 0 }
/^[ \t]*"real_time":/ { real = unquote($0) + 0 }
/^[ \t]*"time_unit":/ { unit = unquote($0) }
/^[ \t]*"allocs":/ { allocs = unquote($0) + 0 }
/^[ \t]*"error_occurred":/ { error = unquote($0) }
# Any other numeric field may be a user counter ("peak_per_byte").
/^[ \t]*"[A-Za-z_]+":[ \t]*[-0-9.eE+]+,?[ \t]*$/ {
    field_name = $0; sub(/^[ \t]*"/, "", field_name); sub(/".*/, "", field_name)
    pending[field_name] = unquote($0) + 0
}
/^[ \t]*}/ { keep() }

function time_of(key) { return (key in median) ? median[key] : ((key in single) ? single[key] : "") }
function counter_of(key, c) {
    return ((key, c) in median_counter) ? median_counter[key, c] : (((key, c) in single_counter) ? single_counter[key, c] : "")
}
function allocs_of(key) {
    return (key in median_allocs) ? median_allocs[key] : ((key in single_allocs) ? single_allocs[key] : "")
}

END {
    print "| Group | Workload | Ours | Baseline | Ratio | Goal | Met | Allocs ours / baseline |"
    print "|---|---|---|---|---|---|---|---|"
    for (r = 1; r <= rows; r++) {
        if (goal[r] ~ /^counter:/) {
            limit = goal[r]; sub(/^counter:/, "", limit)
            split(limit, part, "<=")
            value = counter_of(ours[r], part[1])
            goals++
            if ((ours[r] in failed) || value == "") { ratio = "error"; met = "no" }
            else {
                ratio = sprintf("%.2f", value)
                met = (value <= part[2] + 0) ? "yes" : "no"
                if (met == "yes") reached++
            }
            printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", group[r], label[r], \
                "", "", ratio, goal_text[r], met, ""
            continue
        }
        t_ours = time_of(ours[r]); t_base = time_of(base[r])
        a_ours = allocs_of(ours[r]); a_base = allocs_of(base[r])
        allocs_text = (a_ours == "" && a_base == "") ? "" : show_allocs(a_ours) " / " show_allocs(a_base)
        if ((ours[r] in failed) || (base[r] in failed) || t_ours == "" || t_base == "" || t_ours <= 0) {
            ratio = "error"; met = (goal[r] == "-") ? "" : "no"
            if (goal[r] != "-") { goals++ }
        } else if (goal[r] == "allocs") {
            ratio = sprintf("%s / %s", show_allocs(a_ours), show_allocs(a_base))
            goals++
            met = (a_ours != "" && a_base != "" && a_ours <= a_base + 0.005) ? "yes" : "no"
            if (met == "yes") reached++
        } else {
            value = t_base / t_ours
            ratio = sprintf("%.2fx", value)
            if (goal[r] == "-") { met = "" }
            else {
                goals++
                met = (value >= goal[r] + 0) ? "yes" : "no"
                if (met == "yes") reached++
            }
        }
        shown_goal = (goal[r] == "-") ? "(info)" : goal_text[r]
        printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", group[r], label[r], \
            show_time(t_ours), show_time(t_base), ratio, shown_goal, met, allocs_text
    }
    printf "\ngoals met: %d of %d\n", reached, goals
}
