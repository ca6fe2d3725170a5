# Data profile of the published collection: the share of runs solved
# within alpha (n + 1) evaluations, tamrimin (both methods) beside
# Octave's sqp and fminsearch on a quadratic penalty (bench/collection/run_collection.m
# writes the data). Run by scripts/bench.sh as
#   gnuplot -e "dat='<profile.dat>'; png='<output file>'; runs='<label>'" bench/collection_profile.gp
set terminal pngcairo size 760,460 font "DejaVu Sans,10"
set output png
set logscale x
set xrange [1:2000]
set yrange [0:1]
set xlabel "evaluations / (n + 1)"
set ylabel "share of runs solved"
set title "Data profile, ".runs
set grid xtics mxtics ytics lc rgb "#dddddd"
set key bottom right
plot dat using 1:2 with steps lw 2 lc rgb "#1f77b4" title "tamrimin (default options)", \
     dat using 1:3 with steps lw 2 lc rgb "#2ca02c" title "sqp (finite differences)", \
     dat using 1:4 with steps lw 2 lc rgb "#d62728" title "fminsearch on a penalty", \
     dat using 1:5 with steps lw 2 lc rgb "#9467bd" title "tamrimin, Algorithm \"quadratic\""
