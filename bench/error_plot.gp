# Error against evaluations for two problems of the evaluation benchmark,
# cobyla against fminsearch with a quadratic penalty. Run by
# scripts/bench.sh as
#   gnuplot -e "dir='<results folder>'; png='<output file>'" bench/error_plot.gp
# The error of an evaluation is the larger of |f - fopt| / max(1, |fopt|)
# and the constraint violation; each curve shows its least value so far.
set terminal pngcairo size 1100,440 font "DejaVu Sans,10"
set output png
set datafile separator ","
set logscale xy
set xrange [1:5000]
set format y "10^{%L}"
set yrange [1e-12:1e3]
set xlabel "evaluations"
set ylabel "least error so far"
set grid ytics mytics xtics lc rgb "#dddddd"
set key top right
set multiplot layout 1,2
do for [p in "HS100 Rosenbrock"] {
    set title p
    set arrow 1 from graph 0, first 1e-6 to graph 1, first 1e-6 nohead dt 2 lc rgb "#888888"
    plot dir."/history_cobyla_".p.".csv" using 1:3 with lines lw 2 lc rgb "#1f77b4" title "cobyla", \
         dir."/history_fminsearch_".p.".csv" using 1:3 with lines lw 2 lc rgb "#d62728" title "fminsearch"
}
unset multiplot
