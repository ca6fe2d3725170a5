## The package's own tests and demos, as a user runs them, and its help.
[passed, total] = test ("tamrimin", "quiet", stdout);
printf ("test tamrimin: %d of %d passed\n", passed, total);
assert (total > 0 && passed == total);

[passed, total] = test ("tamrimultistart", "quiet", stdout);
printf ("test tamrimultistart: %d of %d passed\n", passed, total);
assert (total > 0 && passed == total);

## Every demo runs to its end (demo () stops at the first error).
for k = 1:numel (regexp (fileread (which ("tamrimin")), '^%!demo', 'lineanchors'))
  demo ("tamrimin", k);
endfor
close all;

## help: the calling forms and the options.
text = evalc ("help tamrimin");
assert (! isempty (strfind (text, "[X, FVAL, EXITFLAG, OUTPUT] = tamrimin (...)")));
assert (! isempty (strfind (text, "InitTrustRegionRadius")));
text = evalc ("help tamrimultistart");
assert (! isempty (strfind (text, "[X, FVAL, EXITFLAG, OUTPUT, SOLUTIONS, RUNS] = tamrimultistart")));
assert (! isempty (strfind (text, "StartPoints")));
text = evalc ("help tamrimultistart_gather");
assert (! isempty (strfind (text, "tamrimultistart_gather (FOLDER, X0, WHICH)")));

## doc: Octave's doc opens the package's manual at the command's index
## entry through the info program. The program is replaced by a script
## that records how it was called; the real info then reads that entry's
## node from the manual (info honours --index-search only on a terminal).
calls = [tempname() ".txt"];
program = [tempname() ".sh"];
fid = fopen (program, "w");
fprintf (fid, "#!/bin/sh\nprintf '%%s\\n' \"$@\" >'%s'\n", calls);
fclose (fid);
system (sprintf ("chmod 700 %s", program));
old = info_program (program);
status = doc ("tamrimin");
info_program (old);
assert (status, 0);
args = strsplit (strtrim (fileread (calls)), "\n");
manual = args{find (strcmp (args, "--file")) + 1};
assert (manual, fullfile (fileparts (which ("tamrimin")), "doc.info"));
assert (args{find (strcmp (args, "--index-search")) + 1}, "tamrimin");
[~, index] = system (sprintf ("info --file '%s' --node Index --output -", manual));
assert (! isempty (regexp (index, '\* tamrimin: +tamrimin\.', "once")));
## The multi-start's two commands have their chapters too.
assert (! isempty (regexp (index, '\* tamrimultistart( <1>)?: +tamrimultistart\.', "once")));
assert (! isempty (regexp (index, '\* tamrimultistart_gather( <1>)?: +tamrimultistart_gather\.', "once")));
[~, page] = system (sprintf ("info --file '%s' --node tamrimin --output -", manual));
assert (! isempty (strfind (page, "tamrimin (FUN, X0")));
delete (calls);
delete (program);

## optimset knows the options by name once the package is loaded.
opts = optimset ("inittrustregionradius", 0.25, "typicalx", [1; 2]);
assert (opts.InitTrustRegionRadius, 0.25);
assert (isfield (optimset ("tamrimin"), "Journal"));
disp ("builtin tests, demos, help, doc: ok");
