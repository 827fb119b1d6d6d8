#!/usr/bin/python3
"""Turns bench/run's measurements into one Markdown table, each figure with its
median, its spread and its ratio to the floor, then the targets and the
in-process timings.

    report.py --runs N --idle S results.tsv sizes.tsv inprocess.json
"""
import argparse
import json
import statistics

COLUMNS = [
    ("floor", "floor"),
    ("autorun", "Autorun (Linux)"),
    ("autorun_a11y", "Autorun, accessibility bus up"),
    ("wine", "Autorun.exe (Wine)"),
    ("wine_reader", "Autorun.exe (Wine), screen reader hooked"),
    ("tk", "Python/Tk"),
    ("yad", "yad"),
]
HOVER_BUDGET_MS = 1000 / 60
WINDOWS_BUDGET_BYTES = 400 * 1024


def read_results(path):
    """{contender: {figure: [values]}} and {contender: failed runs}."""
    figures, failures = {}, {}
    with open(path) as lines:
        for line in lines:
            contender, _run, fields = line.rstrip("\n").split("\t", 2)
            mine = figures.setdefault(contender, {})
            for field in fields.split():
                key, value = field.split("=", 1)
                if key == "error":
                    failures[contender] = failures.get(contender, 0) + 1
                elif value != "none":
                    mine.setdefault(key, []).extend(float(v) for v in value.split(","))
    return figures, failures


def read_sizes(path):
    with open(path) as lines:
        return {name: int(size) for name, size in (line.split() for line in lines)}


def median(values):
    return statistics.median(values) if values else None


def number(value, digits):
    return f"{value:.{digits}f}"


def cell(values, floor_median, digits, scale=1.0):
    if not values:
        return "—"
    values = [v * scale for v in values]
    text = f"{number(median(values), digits)} ({number(min(values), digits)}–{number(max(values), digits)})"
    if floor_median:
        text += f" ×{median(values) / (floor_median * scale):.2f}"
    return text


def table(figures, sizes, columns, idle):
    rows = [
        ("First complete frame, ms", "first_frame_ms", 1, 1.0, True),
        ("CPU time until then, ms", "start_cpu_ms", 1, 1.0, True),
        ("Peak resident memory (VmHWM), MiB", "peak_kb", 1, 1 / 1024, True),
        (f"CPU over {idle:g} s idle, clock ticks", "idle_ticks", 0, 1.0, False),
        (f"CPU over {idle:g} s idle, µs (schedstat)", "idle_cpu_us", 0, 1.0, False),
        ("Pointer onto B1 → enlarged on screen, ms", "hover_ms", 2, 1.0, False),
    ]
    out = ["| Figure | " + " | ".join(title for _, title in columns) + " |",
           "|---|" + "---|" * len(columns)]
    floor = figures.get("floor", {})
    for title, key, digits, scale, versus_floor in rows:
        floor_median = median(floor.get(key, [])) if versus_floor else None
        cells = []
        for name, _ in columns:
            values = figures.get(name, {}).get(key, [])
            cells.append(cell(values, floor_median if name != "floor" else None, digits, scale))
        out.append(f"| {title} | " + " | ".join(cells) + " |")

    def size_row(title, suffix):
        cells = []
        floor_size = sizes.get("floor" + suffix)
        for name, _ in columns:
            size = sizes.get(name + suffix)
            if size is None:
                cells.append("—")
                continue
            text = f"{size / 1024:.0f}"
            if name == "tk":
                text += " (script)"
            elif name != "floor" and floor_size:
                text += f" ×{size / floor_size:.2f}"
            cells.append(text)
        out.append(f"| {title} | " + " | ".join(cells) + " |")

    size_row("Executable, KiB", "")
    size_row("Executable stripped, KiB", "_stripped")
    return out


def verdict(ok):
    return "PASS" if ok else "MISS"


def targets(figures, sizes):
    out = ["| Target | Measured | |", "|---|---|---|"]

    def first_frame(name):
        return median(figures.get(name, {}).get("first_frame_ms", []))

    ours, floor = first_frame("autorun"), first_frame("floor")
    if ours and floor:
        out.append(f"| First frame within 1.2× the floor | {ours:.1f} ms = {ours / floor:.2f}× the floor's "
                   f"{floor:.1f} ms | {verdict(ours <= 1.2 * floor)} |")
    for name, title, factor in (("yad", "yad", 3), ("tk", "Tk", 8)):
        theirs = first_frame(name)
        if ours and theirs:
            out.append(f"| First frame at least {factor}× faster than {title} | {title} {theirs:.1f} ms = "
                       f"{theirs / ours:.1f}× ours | {verdict(theirs >= factor * ours)} |")
    ours_kb = median(figures.get("autorun", {}).get("peak_kb", []))
    floor_kb = median(figures.get("floor", {}).get("peak_kb", []))
    if ours_kb and floor_kb:
        out.append(f"| Peak memory within 1.3× the floor | {ours_kb / 1024:.1f} MiB = {ours_kb / floor_kb:.2f}× "
                   f"the floor's {floor_kb / 1024:.1f} MiB | {verdict(ours_kb <= 1.3 * floor_kb)} |")
    for name, title in (("autorun", ""), ("autorun_a11y", ", accessibility bus up")):
        ticks = figures.get(name, {}).get("idle_ticks", [])
        if ticks:
            out.append(f"| No CPU tick while idle{title} | at most {max(ticks):.0f} ticks in {len(ticks)} runs "
                       f"| {verdict(max(ticks) == 0)} |")
    with_bus = first_frame("autorun_a11y")
    if ours and with_bus and floor:
        out.append(f"| First frame within 1.2× the floor, accessibility bus up | {with_bus:.1f} ms = "
                   f"{with_bus / floor:.2f}× the floor's | {verdict(with_bus <= 1.2 * floor)} |")
    wine, reader = first_frame("wine"), first_frame("wine_reader")
    if wine and reader:
        out.append(f"| Windows first frame within 1.2× with a screen reader hooked | {reader:.1f} ms = "
                   f"{reader / wine:.2f}× the {wine:.1f} ms without | {verdict(reader <= 1.2 * wine)} |")
    for name, title in (("autorun", "Linux"), ("wine", "Wine"), ("wine_reader", "Wine, screen reader hooked")):
        hovers = figures.get(name, {}).get("hover_ms", [])
        if hovers:
            out.append(f"| Enlarged button within one 60 Hz frame ({HOVER_BUDGET_MS:.1f} ms), {title} | median "
                       f"{median(hovers):.2f} ms, worst {max(hovers):.2f} ms of {len(hovers)} "
                       f"| {verdict(max(hovers) <= HOVER_BUDGET_MS)} |")
    if "wine" in sizes:
        size = sizes["wine"]
        out.append(f"| Windows executable under 400 KiB | {size / 1024:.0f} KiB ({size} bytes) "
                   f"| {verdict(size < WINDOWS_BUDGET_BYTES)} |")
    return out


def inprocess(path):
    with open(path) as f:
        data = json.load(f)
    out = ["| In-process benchmark | Time | CPU | Iterations |", "|---|---|---|---|"]
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            out.append(f"| {b['name']} | skipped: {b.get('error_message', '')} | | |")
            continue
        unit = b.get("time_unit", "ns")
        out.append(f"| {b['name']} | {b['real_time']:.3g} {unit} | {b['cpu_time']:.3g} {unit} "
                   f"| {b['iterations']} |")
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--idle", type=float, required=True)
    parser.add_argument("results")
    parser.add_argument("sizes")
    parser.add_argument("inprocess")
    args = parser.parse_args()

    figures, failures = read_results(args.results)
    sizes = read_sizes(args.sizes)
    columns = [(name, title) for name, title in COLUMNS if name in figures or name in failures]
    lines = [f"{args.runs} runs of each contender, median (min–max) ×ratio to the floor's median.", ""]
    lines += table(figures, sizes, columns, args.idle)
    if failures:
        lines += ["", "Runs without a complete frame: " +
                  ", ".join(f"{name} {count}" for name, count in sorted(failures.items())) + "."]
    lines += [""] + targets(figures, sizes) + [""] + inprocess(args.inprocess)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
