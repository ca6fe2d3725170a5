## problems = design_collection ()
##
## Classic engineering design problems, continuous forms, with their best
## known values. None of them comes with a published start; the start
## given here (x0, start "ones") is the point of ones moved into the
## bounds, as in the design benchmark (bench/design_problems.sce), whose
## definitions these repeat. Gear-train design is left out: it is an integer problem, whose
## continuous relaxation is trivially 0 on a whole curve of points.
function problems = design_collection ()
  ones_in = @(lb, ub) min (max (ones (numel (lb), 1), lb(:)), ub(:));
  problems = {};

  ## x = (h, l, t, b): weld thickness and length, bar height and thickness.
  lb = [0.1; 0.1; 0.1; 0.1]; ub = [2; 10; 10; 2];
  problems{end+1} = collection_problem ("welded beam", ones_in (lb, ub), lb, ub, ...
      @(x) 1.10471 * x(1)^2 * x(2) + 0.04811 * x(3) * x(4) * (14 + x(2)), [], [], [], [], @welded_beam_c, ...
      1.7248523, [0.205730; 3.470489; 9.036624; 0.205730], ...
      ["Ragsdell & Phillips (1976), ASME J. Eng. Ind. 98, in the form of Coello Coello (2000), " ...
       "Computers in Industry 41; best known: He & Wang (2007), Eng. Appl. Artif. Intell. 20"]);

  ## x = (d, D, N): wire diameter, coil diameter, active coils.
  lb = [0.05; 0.25; 2]; ub = [2; 1.3; 15];
  problems{end+1} = collection_problem ("spring", ones_in (lb, ub), lb, ub, ...
      @(x) (x(3) + 2) * x(2) * x(1)^2, [], [], [], [], @spring_c, ...
      0.012665233, [0.051689061; 0.356717736; 11.288965], ...
      "Arora (1989), Introduction to Optimum Design; Belegundu (1982); best known: He & Wang (2007)");

  ## x = (Ts, Th, R, L): shell and head thickness, inner radius, length.
  lb = [0; 0; 10; 10]; ub = [99; 99; 200; 200];
  problems{end+1} = collection_problem ("pressure vessel", ones_in (lb, ub), lb, ub, ...
      @(x) 0.6224 * x(1) * x(3) * x(4) + 1.7781 * x(2) * x(3)^2 + 3.1661 * x(1)^2 * x(4) + 19.84 * x(1)^2 * x(3), ...
      [-1 0 0.0193 0; 0 -1 0.00954 0; 0 0 0 1], [0; 0; 240], [], [], ...
      @(x) deal (-pi * x(3)^2 * x(4) - 4 / 3 * pi * x(3)^3 + 1296000, []), ...
      5885.3327736, [0.7781686; 0.3846492; 40.3196187; 200], ...
      ["Sandgren (1990), ASME J. Mech. Des. 112, continuous form and bounds of Coello Coello (2000); " ...
       "best known: Gandomi, Yang & Alavi (2013), Engineering with Computers 29"]);

  ## x = (face width, module, teeth, two shaft lengths, two diameters).
  lb = [2.6; 0.7; 17; 7.3; 7.8; 2.9; 5.0]; ub = [3.6; 0.8; 28; 8.3; 8.3; 3.9; 5.5];
  problems{end+1} = collection_problem ("speed reducer", ones_in (lb, ub), lb, ub, @reducer_f, [], [], [], [], ...
      @reducer_c, 2996.3481649, [3.5; 0.7; 17; 7.3; 7.8; 3.3502147; 5.2866832], ...
      ["Golinski (1970), J. Mechanisms 5, with Golinski's bounds; best known: Mezura-Montes & " ...
       "Coello Coello (2005), MICAI 2005, LNAI 3789"]);

  ## x = (A1, A2): cross sections of the outer and the middle bar; volume
  ## of a truss of bar length 100 under a load 2, stresses at most 2.
  lb = [0; 0]; ub = [1; 1];
  problems{end+1} = collection_problem ("three-bar truss", ones_in (lb, ub), lb, ub, ...
      @(x) (2 * sqrt (2) * x(1) + x(2)) * 100, [], [], [], [], @truss_c, ...
      263.8958434, [0.78867513; 0.40824828], ...
      "Nowacki (1973); Ray & Saini (2001), Eng. Optim. 33; best known: Ray & Liew (2003), IEEE TEC 7");

  ## x = (s1..s5): the side lengths of the five hollow square sections of
  ## a stepped cantilever; weight under a limit on the tip deflection. Its
  ## optimum has a closed form: x_i = a_i^(1/4) S^(1/3), f = 0.0624 S^(4/3),
  ## S = sum a_i^(1/4), a = (61, 37, 19, 7, 1).
  a = [61; 37; 19; 7; 1];
  S = sum (a.^(1/4));
  lb = 0.01 * ones (5, 1); ub = 100 * ones (5, 1);
  problems{end+1} = collection_problem ("cantilever beam", ones_in (lb, ub), lb, ub, @(x) 0.0624 * sum (x), ...
      [], [], [], [], @(x) deal (sum (a ./ x.^3) - 1, []), 0.0624 * S^(4/3), a.^(1/4) * S^(1/3), ...
      ["Fleury & Braibant (1986), Int. J. Numer. Methods Eng. 23; Chickermane & Gea (1996); best known " ...
       "1.339956 (e.g. Gandomi, Yang & Alavi 2013), the closed form here"]);

  problems = [problems{:}];
  [problems.start] = deal ("ones");
endfunction

function [c, ceq] = welded_beam_c (x)
  P = 6000; L = 14; E = 30e6; G = 12e6;
  h = x(1); l = x(2); t = x(3); b = x(4);
  tau1 = P / (sqrt (2) * h * l);
  M = P * (L + l / 2);
  R = sqrt (l^2 / 4 + ((h + t) / 2)^2);
  J = 2 * (sqrt (2) * h * l * (l^2 / 12 + ((h + t) / 2)^2));
  tau2 = M * R / J;
  tau = sqrt (tau1^2 + 2 * tau1 * tau2 * l / (2 * R) + tau2^2);
  sigma = 6 * P * L / (b * t^2);
  delta = 4 * P * L^3 / (E * t^3 * b);
  Pc = 4.013 * E * sqrt (t^2 * b^6 / 36) / L^2 * (1 - t / (2 * L) * sqrt (E / (4 * G)));
  c = [tau - 13600; sigma - 30000; h - b; 0.10471 * h^2 + 0.04811 * t * b * (14 + l) - 5; 0.125 - h;
       delta - 0.25; P - Pc];
  ceq = [];
endfunction

function [c, ceq] = spring_c (x)
  d = x(1); D = x(2); N = x(3);
  c = [1 - D^3 * N / (71785 * d^4);
       (4 * D^2 - d * D) / (12566 * (D * d^3 - d^4)) + 1 / (5108 * d^2) - 1;
       1 - 140.45 * d / (D^2 * N);
       (D + d) / 1.5 - 1];
  ceq = [];
endfunction

function f = reducer_f (x)
  f = 0.7854 * x(1) * x(2)^2 * (3.3333 * x(3)^2 + 14.9334 * x(3) - 43.0934) ...
      - 1.508 * x(1) * (x(6)^2 + x(7)^2) + 7.4777 * (x(6)^3 + x(7)^3) + 0.7854 * (x(4) * x(6)^2 + x(5) * x(7)^2);
endfunction

function [c, ceq] = reducer_c (x)
  c = [27 / (x(1) * x(2)^2 * x(3)) - 1;
       397.5 / (x(1) * x(2)^2 * x(3)^2) - 1;
       1.93 * x(4)^3 / (x(2) * x(6)^4 * x(3)) - 1;
       1.93 * x(5)^3 / (x(2) * x(7)^4 * x(3)) - 1;
       sqrt((745 * x(4) / (x(2) * x(3)))^2 + 16.9e6) / (110 * x(6)^3) - 1;
       sqrt((745 * x(5) / (x(2) * x(3)))^2 + 157.5e6) / (85 * x(7)^3) - 1;
       x(2) * x(3) / 40 - 1;
       5 * x(2) / x(1) - 1;
       x(1) / (12 * x(2)) - 1;
       (1.5 * x(6) + 1.9) / x(4) - 1;
       (1.1 * x(7) + 1.9) / x(5) - 1];
  ceq = [];
endfunction

function [c, ceq] = truss_c (x)
  P = 2; sigma = 2;
  d = sqrt (2) * x(1)^2 + 2 * x(1) * x(2);
  c = [(sqrt(2) * x(1) + x(2)) / d * P - sigma;
       x(2) / d * P - sigma;
       1 / (sqrt(2) * x(2) + x(1)) * P - sigma];
  ceq = [];
endfunction
