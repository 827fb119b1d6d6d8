#!/usr/bin/python3
"""Turns bench/run's measurements into one Markdown table, each figure with its
median, its spread and its ratio to the floor, then the targets and the
in-process timings.

    report.py --runs N --idle S [--cold-runs N --readahead-kb K] [--previous results.tsv]
              results.tsv sizes.tsv inprocess.json
"""
import argparse
import json
import statistics

COLUMNS = [
    ("floor", "floor"),
    ("autorun", "Autorun (Linux)"),
    ("autorun_a11y", "Autorun, accessibility bus up"),
    ("floor_fallback", "floor, system fonts"),
    ("autorun_fallback", "Autorun, system fonts"),
    ("wine_floor", "Windows floor (Wine)"),
    ("wine", "Autorun.exe (Wine)"),
    ("wine_reader", "Autorun.exe (Wine), screen reader hooked"),
    ("tk", "Python/Tk"),
    ("yad", "yad"),
]
# The floor each contender is read against: its own font path's, and for the
# Windows program under Wine the least Win32 program run the same way.
FLOOR_OF = {"floor": None, "floor_fallback": None, "autorun_fallback": "floor_fallback",
            "wine_floor": None, "wine": "wine_floor", "wine_reader": "wine_floor"}
HOVER_BUDGET_MS = 1000 / 60
WINDOWS_BUDGET_BYTES = 400 * 1024


def read_results(path, runs=None):
    """{contender: {figure: [values]}} and {contender: failed runs}; only the
    runs `runs` picks (by number) when given."""
    figures, failures = {}, {}
    with open(path) as lines:
        for line in lines:
            contender, run, fields = line.rstrip("\n").split("\t", 2)
            if runs and not runs(int(run)):
                continue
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
    for title, key, digits, scale, versus_floor in rows:
        cells = []
        for name, _ in columns:
            values = figures.get(name, {}).get(key, [])
            floor = FLOOR_OF.get(name, "floor")
            floor_median = median(figures.get(floor, {}).get(key, [])) if versus_floor and floor else None
            cells.append(cell(values, floor_median, digits, scale))
        out.append(f"| {title} | " + " | ".join(cells) + " |")

    def size_row(title, suffix):
        cells = []
        for name, _ in columns:
            floor = FLOOR_OF.get(name, "floor")
            floor_size = sizes.get(floor + suffix) if floor else None
            size = sizes.get(name + suffix)
            if size is None:
                cells.append("—")
                continue
            text = f"{size / 1024:.0f}"
            if name == "tk":
                text += " (script)"
            elif floor_size:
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

    ours = first_frame("autorun")
    for name, title, factor in (("yad", "yad", 3), ("tk", "Tk", 8)):
        theirs = first_frame(name)
        if ours and theirs:
            out.append(f"| First frame at least {factor}× faster than {title} | {title} {theirs:.1f} ms = "
                       f"{theirs / ours:.1f}× ours | {verdict(theirs >= factor * ours)} |")
    for name, title in (("autorun", ""), ("autorun_a11y", ", accessibility bus up")):
        ticks = figures.get(name, {}).get("idle_ticks", [])
        if ticks:
            out.append(f"| No CPU tick while idle{title} | at most {max(ticks):.0f} ticks in {len(ticks)} runs "
                       f"| {verdict(max(ticks) == 0)} |")
    with_bus, floor = first_frame("autorun_a11y"), first_frame("floor")
    if with_bus and floor:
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
    wine, wine_floor = first_frame("wine"), first_frame("wine_floor")
    if wine and wine_floor:
        out.append(f"| Autorun.exe's first frame within 1.2× the Windows floor, both under Wine | {wine:.1f} ms = "
                   f"{wine / wine_floor:.2f}× the Windows floor's {wine_floor:.1f} ms "
                   f"| {verdict(wine <= 1.2 * wine_floor)} |")
    if "wine" in sizes:
        size = sizes["wine"]
        out.append(f"| Windows executable under 400 KiB | {size / 1024:.0f} KiB ({size} bytes) "
                   f"| {verdict(size < WINDOWS_BUDGET_BYTES)} |")
    return out


# ---- Against the floor, with the noise -------------------------------------
# Each ratio is printed with how far the two medians behind it moved from one
# half of the runs to the other and since the previous run. The verdict reads
# the ratio's own movement over the same splits: ours and the floor take turns
# in every run, so a slow stretch of the machine moves both medians alike and
# leaves their ratio where it was, while a difference that is only noise moves
# the ratio itself. A ratio that meets its target by less than it moved, odd
# against even runs and since the previous run together, is no pass to rely on.
FLOOR_TARGETS = [
    ("first_frame_ms", "First frame", 1.2, 1.0, "ms", 1),
    ("peak_kb", "Peak memory", 1.15, 1 / 1024, "MiB", 1),
]
PATHS = [("autorun", "floor", "lean fonts"), ("autorun_fallback", "floor_fallback", "system fonts")]


def median_of(figures, name, key):
    return median(figures.get(name, {}).get(key, [])) if figures else None


def moved(before, after):
    """How far a figure moved, as a fraction of the first."""
    return abs(after - before) / before if before and after is not None else None


def ratio_of(figures, ours, floor, key):
    mine, base = median_of(figures, ours, key), median_of(figures, floor, key)
    return mine / base if mine and base else None


def percent(fraction):
    return "—" if fraction is None else f"{fraction * 100:.1f} %"


def floor_verdicts(figures, halves, previous):
    out = ["| Target | lean / system fonts: measured | Medians moved, odd vs even runs | Since the previous run "
           "| The ratio moved: odd vs even, since the previous run | |", "|---|---|---|---|---|---|"]
    for key, title, target, scale, unit, digits in FLOOR_TARGETS:
        for ours, floor, path in PATHS:
            mine, base = median_of(figures, ours, key), median_of(figures, floor, key)
            if not mine or not base:
                continue
            ratio = mine / base
            noise = [moved(median_of(halves[0], n, key), median_of(halves[1], n, key)) for n in (ours, floor)]
            since = [moved(median_of(previous, n, key), median_of(figures, n, key)) for n in (ours, floor)]
            swing = [moved(ratio_of(halves[0], ours, floor, key), ratio_of(halves[1], ours, floor, key)),
                     moved(ratio_of(previous, ours, floor, key), ratio)]
            spread = sum(n for n in swing if n is not None)
            if ratio > target:
                word = "MISS"
            elif ratio * (1 + spread) > target:
                word = "PASS, but within the noise"
            else:
                word = "PASS"
            out.append(
                f"| {title} within {target}× the floor, {path} | {mine * scale:.{digits}f} {unit} = {ratio:.2f}× "
                f"the floor's {base * scale:.{digits}f} | ours {percent(noise[0])}, floor {percent(noise[1])} "
                f"| ours {percent(since[0])}, floor {percent(since[1])} "
                f"| {percent(swing[0])}, {percent(swing[1])} | {word} |")
    return out
# ----------------------------------------------------------------------------


DENSITY_BUDGET = 1.2


def density(figures):
    """The first frame at each density, ours beside the floor's at the same
    density, measured in turns."""
    def frames(name, key="first_frame_ms"):
        return figures.get(f"density_{name}", {}).get(key, [])

    densities = sorted({int(name[len("density_ours"):]) for name in figures if name.startswith("density_ours")})
    if not densities:
        return []
    out = ["| Density | First complete frame, ms: ours | the floor | ours / the floor | CPU until then, ms: ours "
           "| the floor | Peak memory, MiB: ours | the floor | |",
           "|---|---|---|---|---|---|---|---|---|"]
    for dpi in densities:
        ours, floor = frames(f"ours{dpi}"), frames(f"floor{dpi}")
        if not ours or not floor:
            continue
        ratio = median(ours) / median(floor)
        out.append(f"| {dpi} dpi | {cell(ours, None, 1)} | {cell(floor, None, 1)} | {ratio:.2f} "
                   f"| {cell(frames(f'ours{dpi}', 'start_cpu_ms'), None, 1)} "
                   f"| {cell(frames(f'floor{dpi}', 'start_cpu_ms'), None, 1)} "
                   f"| {cell(frames(f'ours{dpi}', 'peak_kb'), None, 1, 1 / 1024)} "
                   f"| {cell(frames(f'floor{dpi}', 'peak_kb'), None, 1, 1 / 1024)} "
                   f"| {verdict(ratio <= DENSITY_BUDGET)} |")
    return [f"First frame within {DENSITY_BUDGET}× the floor at the same density (the verdict on the medians):",
            ""] + out


# ---- From a cold medium ----------------------------------------------------
COLD_MODELS = [("cd", "CD (3.6 MB/s, 100 ms access)"), ("usb", "USB 2.0 (25 MB/s, 1 ms access)")]
COLD_CONTENDERS = [("autorun", "Autorun (Linux)"), ("floor", "floor"), ("wine", "Autorun.exe (Wine)")]
COLD_ACCESSES = 3
COLD_CD_MEDIUM_MS = 300


def spread(values, digits, scale=1.0):
    """The median, with the range when the runs differ."""
    if not values:
        return "—"
    low, mid, high = (number(v * scale, digits) for v in (min(values), median(values), max(values)))
    return mid if low == high else f"{mid} ({low}–{high})"


def cold(figures, runs, readahead_kb):
    def of(model, name):
        return figures.get(f"cold_{model}_{name}", {})

    rows = [(model, title, name, label) for model, title in COLD_MODELS for name, label in COLD_CONTENDERS
            if of(model, name)]
    if not rows:
        return []
    out = [f"From a cold medium: {runs} starts of each, a fresh mount for each start (the kernel's readahead "
           f"for the mount: {readahead_kb:g} KiB); what the drive model served between the start and the "
           "first complete frame, median (min–max where the runs differ).", "",
           "| Medium | Contender | First complete frame, ms | Bytes read, KB | Reads | Accesses "
           "| Modelled medium time, ms | Other names looked up |", "|---|---|---|---|---|---|---|---|"]
    for model, title, name, label in rows:
        f = of(model, name)
        out.append(f"| {title} | {label} | {spread(f.get('first_frame_ms', []), 1)} "
                   f"| {spread(f.get('bytes', []), 0, 1 / 1000)} | {spread(f.get('reads', []), 0)} "
                   f"| {spread(f.get('accesses', []), 0)} | {spread(f.get('medium_ms', []), 0)} "
                   f"| {spread(f.get('others', []), 0)} |")
    out += ["", "| Target | Measured | |", "|---|---|---|"]
    ours = of("cd", "autorun")
    if ours.get("accesses"):
        worst = max(ours["accesses"])
        out.append(f"| Autorun from the CD: at most {COLD_ACCESSES} accesses before the first frame "
                   f"| at most {worst:.0f} in {len(ours['accesses'])} starts | {verdict(worst <= COLD_ACCESSES)} |")
    if ours.get("medium_ms"):
        worst = max(ours["medium_ms"])
        out.append(f"| Autorun from the CD: modelled medium time at most {COLD_CD_MEDIUM_MS / 1000:g} s "
                   f"| at most {worst:.0f} ms | {verdict(worst <= COLD_CD_MEDIUM_MS)} |")
    wine = of("cd", "wine")
    if wine.get("accesses"):
        worst = max(wine["accesses"])
        out.append(f"| Autorun.exe under Wine from the CD: one access | at most {worst:.0f} "
                   f"| {verdict(worst <= 1)} |")
    looked = [v for model, _ in COLD_MODELS for v in of(model, "autorun").get("others", [])]
    if looked:
        out.append(f"| Autorun: nothing but itself looked up or listed before the first frame "
                   f"| at most {max(looked):.0f} other names | {verdict(max(looked) == 0)} |")
    firsts = [v for model, _ in COLD_MODELS for name, _ in COLD_CONTENDERS
              for v in of(model, name).get("program_read", [])]
    if firsts:
        out.append(f"| Every start read its program's first page from the medium (the page cache was cold) "
                   f"| {sum(firsts):.0f} of {len(firsts)} | {verdict(min(firsts) == 1)} |")
    return out
# ----------------------------------------------------------------------------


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
    parser.add_argument("--cold-runs", type=int, default=0)
    parser.add_argument("--readahead-kb", type=float, default=0)
    parser.add_argument("--previous", help="the previous run's results.tsv, if any")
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
    halves = (read_results(args.results, lambda run: run % 2 == 1)[0],
              read_results(args.results, lambda run: run % 2 == 0)[0])
    previous = None
    if args.previous:
        try:
            previous = read_results(args.previous)[0]
        except OSError:
            previous = None
    lines += [""] + floor_verdicts(figures, halves, previous)
    lines += [""] + targets(figures, sizes) + [""] + inprocess(args.inprocess)
    dense = density(figures)
    if dense:
        lines += [""] + dense
    cold_lines = cold(figures, args.cold_runs, args.readahead_kb)
    if cold_lines:
        lines += [""] + cold_lines
    print("\n".join(lines))


if __name__ == "__main__":
    main()
