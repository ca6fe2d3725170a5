"""The job array's runs (Python tasks), gathered, against the same
multi-start on one machine and against Scilab's bits for the problem
(tests/python/camel_multistart.txt, given as the argument): the same best
run and every run the same to the bit (the evaluations served from a
journal aside, which only say where they came from); the requeued tasks
(TAMRI_REQUEUED) resumed from their journals. Ends with the line
cluster-multistart: ..., and exit status 0 when the answer is identical."""

import os
import sys

sys.path.insert(0, os.getcwd())  # the problem script, for the workers too

import tamri  # noqa: E402

from problem import BOUNDS, CONSTRAINTS, MS, OPTIONS, X0, camel  # noqa: E402


def counted_aside(output):
    o = dict(output)
    ok = o["journalCount"] + o["computedCount"] == o["funcCount"]
    o["journalCount"] = o["computedCount"] = 0
    return o, ok


def main():
    gathered = tamri.multistart_gather("runs", X0)
    here = dict(MS, Folder=None, UseParallel=True, NumWorkers=8)
    one = tamri.multistart(camel, X0, bounds=BOUNDS, constraints=CONSTRAINTS, options=OPTIONS,
                           ms=here)
    same = (gathered.x.tobytes() == one.x.tobytes() and gathered.fun == one.fun
            and gathered.status == one.status and gathered.output == one.output
            and len(gathered.runs) == len(one.runs)
            and [s.starts for s in gathered.solutions] == [s.starts for s in one.solutions])
    for a, b in zip(gathered.runs, one.runs):
        oa, ok = counted_aside(a.output)
        ob, _ = counted_aside(b.output)
        same = (same and ok and a.x.tobytes() == b.x.tobytes() and a.fun == b.fun
                and a.status == b.status and a.start == b.start and oa == ob)
    # Scilab's (and Octave's) bits for the same problem.
    scilab = {}
    with open(sys.argv[1]) as f:
        for line in f:
            if line.startswith("run "):
                head, rest = line.split(":", 1)
                parts = [[float(v) for v in p.split()] for p in rest.split("|")]
                scilab[int(head.split()[1])] = parts
    for r in gathered.runs:
        x, fval, evaluations, start = scilab[r.start]
        if not (list(r.x) == x and r.fun == fval[0] and r.output["funcCount"] == evaluations[0]
                and list(r.x0) == start):
            print(f"start {r.start}: not Scilab's run")
            same = False
    for i in os.environ.get("TAMRI_REQUEUED", "").split():
        run = next(r for r in gathered.runs if r.start == int(i))
        resumed = run.output["journalCount"]
        print(f"start {i}, requeued: {resumed} of {run.output['funcCount']} evaluations from its journal")
        if resumed == 0:
            print(f"start {i} was requeued but did not resume from its journal")
            same = False
    if gathered.output["unfinished"]:
        print(gathered.message)
    print(f"cluster-multistart: {len(gathered.runs)} starts, best f {gathered.fun:.10g}, "
          f"identical to one machine: {'yes' if same else 'no'}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
