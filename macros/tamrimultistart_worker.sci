// tamrimultistart_worker: the loop of a worker session of tamrimultistart
// (its script calls it): loads the problem that the calling session saved
// in folder and runs the starts nobody has claimed yet, each as a task of
// the same multi-start, until none is left or a run has failed (its error
// left as start-<i>.error). A claim is a folder made by mkdir, which only
// one worker can make. The runs go through tamri_records("call"), so the
// user's functions see neither this function's variables nor those of
// tamrimultistart. Internal to tamrimultistart.

function tamrimultistart_worker(folder)
    load(folder + "/problem.sod");
    for i = todo
        if findfiles(folder, "*.error") <> [] then
            break
        end
        if host("mkdir """ + folder + "/claim-" + string(i) + """ 2>/dev/null") <> 0 then
            continue
        end
        try
            ms = struct("StartPoints", starts, "Task", i, "Folder", folder, "Journal", journal, ..
                        "Display", "off");
            tamri_records("call", tamrimultistart, fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, ..
                          options, ms);
        catch
            mputl(lasterror(), folder + "/start-" + string(i) + ".error");
            break
        end
    end
endfunction
