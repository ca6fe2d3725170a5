"""Problems of tests/python/test_multistart.py, at the top level of a
module so that worker processes import them."""


def camel(x):
    """The six-hump camel function, in the operations of the cluster
    example's camel.m and problem.sce."""
    return (4 - 2.1 * x[0] ** 2 + x[0] ** 4 / 3) * x[0] ** 2 + x[0] * x[1] + (-4 + 4 * x[1] ** 2) * x[1] ** 2


def inside_disc(x):
    return 4 - (x[0] ** 2 + x[1] ** 2)


def far_fails(x):
    """Raises beyond x[0] = 1.7, where the starts 3 and 4 of FAR_STARTS are."""
    if x[0] > 1.7:
        raise ArithmeticError(f"cannot evaluate at {x[0]}")
    return (x[0] - 0.5) ** 2 + x[1] ** 2


FAR_STARTS = [[0.0, 0.0], [1.0, 1.0], [1.8, 0.0], [1.9, 0.0], [0.5, 0.5]]
