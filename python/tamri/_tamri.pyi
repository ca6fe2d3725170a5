"""The compiled part of tamri: tamri.minimize calls it."""

from typing import Any, Callable, Dict, Optional, Tuple

import numpy as np

def run(
    fun: Callable[..., Any],
    x0: Any,
    args: Tuple[Any, ...],
    A: Optional[np.ndarray],
    b: Optional[np.ndarray],
    Aeq: Optional[np.ndarray],
    beq: Optional[np.ndarray],
    lb: Optional[np.ndarray],
    ub: Optional[np.ndarray],
    nonlcon: Optional[Callable[[np.ndarray], Tuple[np.ndarray, np.ndarray]]],
    options: Any,
) -> Dict[str, Any]: ...
def defaults() -> Dict[str, Any]: ...
