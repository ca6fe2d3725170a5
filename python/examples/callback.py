"""A callback watches the run and stops it once f is low enough."""
import tamri


def watch(intermediate_result):
    if intermediate_result.nfev % 10 == 0:
        print(f"{intermediate_result.nfev:3d} evaluations, best f {intermediate_result.fun:.4f}")
    return intermediate_result.fun < 0.01          # True stops the run


res = tamri.minimize(lambda x: (x[0] - 1) ** 2 + (x[1] + 2) ** 2, [3.0, 3.0], callback=watch)
print(f"status {res.status} ({res.message})")
print(f"x = {res.x.round(3)} after {res.nfev} evaluations")
