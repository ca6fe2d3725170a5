"""A run that dies half way, then the same call again: the journal serves
the evaluations made, and the run ends where it would have."""
import os
import tempfile

import tamri

calls = 0


def simulation(x):
    global calls
    calls += 1
    if calls == 50:
        raise RuntimeError("the cluster node went away")
    return (x[0] - 1) ** 2 + 4 * (x[1] - x[0]) ** 2


journal = os.path.join(tempfile.mkdtemp(), "valley.journal")
try:
    tamri.minimize(simulation, [-1.2, 1.0], journal=journal)
except RuntimeError as e:
    print("first run:", e)
res = tamri.minimize(simulation, [-1.2, 1.0], journal=journal)
print(f"second run: status {res.status}, {res.nfev} evaluations, "
      f"{res.output['journalCount']} from the journal")
print(f"f = {res.fun:.3g} at x = {res.x.round(6)}")
