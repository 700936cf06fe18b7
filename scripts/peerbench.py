"""What the side-by-side benchmark scripts share (bench-scroll, bench-transition,
bench-firstlist): the reference programs of ../shared/peers built and their packages
installed, rounds of the app's benchmark and the reference run in turn, and the medians
of both sides with their ratio, with the machine's load."""
import os
import re
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "build", "release", "apps", "selvor-bench", "selvor-bench")


def peers_dir():
    return os.environ.get("SELVOR_PEERS", os.path.normpath(os.path.join(ROOT, "..", "..", "shared", "peers")))


def prepare(*peers):
    """Installs the references' packages (scripts/setup bench) and builds the app's
    benchmarks (release) and the named reference programs; returns their build folder."""
    src = peers_dir()
    for p in peers:
        if not os.path.isdir(os.path.join(src, p)):
            sys.exit(f"no reference program {p} at {src} (set SELVOR_PEERS)")
    if subprocess.run([os.path.join(ROOT, "scripts", "setup"), "bench"], stdout=subprocess.DEVNULL).returncode != 0:
        sys.exit("the reference programs' packages are missing: see scripts/setup bench")
    jobs = os.environ.get("SELVOR_JOBS", str(os.cpu_count() or 4))
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j", jobs, "--target", "selvor-bench"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    out = os.path.join(ROOT, "build", "peers")
    for p in peers:
        subprocess.run(["cmake", "-S", os.path.join(src, p), "-B", os.path.join(out, p), "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(out, p), "-j", jobs], check=True, stdout=subprocess.DEVNULL)
    return out


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def run(cmd, prefix, stream):
    """The lines starting with `prefix` that a run prints on `stream` ("out" or "err")."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SELVOR_PEERS=peers_dir())
    p = subprocess.run(cmd, env=env, capture_output=True, text=True)
    text = p.stdout if stream == "out" else p.stderr
    lines = [l for l in text.splitlines() if l.startswith(prefix)]
    if p.returncode != 0 or not lines:
        sys.stderr.write(p.stderr[-2000:])
        sys.exit(f"{os.path.basename(cmd[0])} failed ({p.returncode})")
    for l in lines:
        print(l, flush=True)
    return lines


def figures(lines, keys):
    """{label: {figure: [values]}} from lines "NAME k=v ... f=1.23 ...": the label is the
    name and the `keys` fields present, the figures the decimal ones."""
    out = {}
    for line in lines:
        name = line.split()[0]
        fields = dict(re.findall(r"(\w+)=([\w.]+)", line))
        label = " ".join([name] + [f"{k}={fields[k]}" for k in keys if k in fields])
        for k, v in fields.items():
            if k not in keys and re.fullmatch(r"\d+\.\d+", v):
                out.setdefault(label, {}).setdefault(k, []).append(float(v))
    return out


def medians(lines, keys):
    return {label: {k: statistics.median(v) for k, v in figs.items()} for label, figs in figures(lines, keys).items()}


def report(med, pairs, shown):
    """Prints the medians, then for each (own label, reference label) the ratio of each
    figure in `shown` (below 1: the app takes less time)."""
    print("medians over the rounds (ms):")
    for label in sorted(med):
        print("  %-44s %s" % (label, "  ".join(f"{k}={med[label][k]:.3f}" for k in shown if k in med[label])))
    for own, ref in pairs:
        if own in med and ref in med:
            ratios = "  ".join(f"{k} {med[own][k] / med[ref][k]:.2f}" for k in shown if k in med[own] and k in med[ref])
            print(f"ratio {own} / {ref.split()[0]}: {ratios}")
