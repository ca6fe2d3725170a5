"""Many starts: two wells, the deeper one found from the starts that
lead to it; the same bits in worker processes."""

import tamri


def wells(x):
    return 4 * (x[0] ** 2 - 1) ** 2 + 0.3 * x[0] + x[1] ** 2


if __name__ == "__main__":  # the workers import this file without running it
    res = tamri.multistart(wells, [0.9, 0.5], bounds=[(-2, 2), (-2, 2)], num_starts=8, seed=1,
                           display="off")
    print(res.message)
    for s in res.solutions:
        print(f"f = {s.fun:.6f} at x = {s.x.round(4)}, from the starts {s.starts}")
    again = tamri.multistart(wells, [0.9, 0.5], bounds=[(-2, 2), (-2, 2)], num_starts=8, seed=1,
                             display="off", use_parallel=True, num_workers=4)
    print("in 4 workers, the same bits:", again.x.tobytes() == res.x.tobytes()
          and [r.fun for r in again.runs] == [r.fun for r in res.runs])
