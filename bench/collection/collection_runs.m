## runs = collection_runs (problems)
##
## The runs of the collection: every problem from its own start (p.start
## names it: "published", or "ones" for the design problems, which have
## none), and again from the middle of its bounds where every variable has
## two finite bounds. Each run is a struct: problem (the index into
## problems), start (p.start or "middle") and x0.
function runs = collection_runs (problems)
  runs = struct ("problem", {}, "start", {}, "x0", {});
  for i = 1:numel (problems)
    p = problems(i);
    runs(end+1) = struct ("problem", i, "start", p.start, "x0", p.x0);
    if (all (isfinite (p.lb) & isfinite (p.ub)))
      runs(end+1) = struct ("problem", i, "start", "middle", "x0", (p.lb + p.ub) / 2);
    endif
  endfor
endfunction
