from os import PathLike
from typing import Any, Callable, Dict, Iterable, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__all__ = ["minimize", "multistart", "multistart_gather", "Result", "defaults"]

class Result(Dict[str, Any]):
    x: np.ndarray
    fun: float
    success: bool
    status: int
    message: str
    nfev: int
    nit: int
    maxcv: float
    multipliers: Dict[str, np.ndarray]
    output: Dict[str, Any]
    def __getattr__(self, name: str) -> Any: ...

def defaults() -> Dict[str, Any]: ...
def minimize(
    fun: Callable[..., Any],
    x0: npt.ArrayLike,
    *,
    args: Tuple[Any, ...] = ...,
    bounds: Union[None, Sequence[Tuple[Optional[float], Optional[float]]], Any] = ...,
    constraints: Union[Dict[str, Any], Any, Iterable[Union[Dict[str, Any], Any]]] = ...,
    options: Optional[Dict[str, Any]] = ...,
    callback: Optional[Callable[[Result], Optional[bool]]] = ...,
    journal: Union[None, str, PathLike[str]] = ...,
) -> Result: ...
def multistart(
    fun: Callable[..., Any],
    x0: npt.ArrayLike,
    *,
    args: Tuple[Any, ...] = ...,
    bounds: Union[None, Sequence[Tuple[Optional[float], Optional[float]]], Any] = ...,
    constraints: Union[Dict[str, Any], Any, Iterable[Union[Dict[str, Any], Any]]] = ...,
    options: Optional[Dict[str, Any]] = ...,
    ms: Optional[Dict[str, Any]] = ...,
    num_starts: Optional[int] = ...,
    start_points: Optional[npt.ArrayLike] = ...,
    start_box: Optional[npt.ArrayLike] = ...,
    seed: Optional[int] = ...,
    use_parallel: Optional[bool] = ...,
    num_workers: Optional[int] = ...,
    folder: Union[None, str, PathLike[str]] = ...,
    task: Union[None, int, Sequence[int]] = ...,
    journal: Optional[bool] = ...,
    display: Optional[str] = ...,
    x_tolerance: Optional[float] = ...,
    function_tolerance: Optional[float] = ...,
) -> Result: ...
def multistart_gather(
    folder: Union[str, PathLike[str]],
    x0: Optional[npt.ArrayLike] = ...,
    which: Union[None, int, Sequence[int]] = ...,
    ms: Optional[Dict[str, Any]] = ...,
    x_tolerance: Optional[float] = ...,
    function_tolerance: Optional[float] = ...,
) -> Result: ...
