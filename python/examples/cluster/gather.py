"""The runs of the job array put together: what tamri.multistart returns,
and the starts whose tasks have not finished."""

import tamri

from problem import MS, X0

result = tamri.multistart_gather(MS["Folder"], X0)
print(result.message)
