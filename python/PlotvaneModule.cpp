// The Python module plotvane: renders DXF and DWG drawings into NumPy arrays
// and files, and reads what they hold, through the conversion API of
// plotvane.h. A conversion runs without the interpreter lock; one the
// main thread asks for runs on a thread of the module's while the main
// thread waits in short slices, so that Ctrl-C cancels it at once.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
// Must come before the NumPy header, which reads it to hide the API deprecated as of 1.7.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include "plotvane.h"
#include "python/ConversionThread.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The module's exception classes, one per exit status of the command.
struct ErrorClass {
    int status;
    const char* name;
    const char* builtin;  // the builtin it also is, or nullptr
    const char* doc;
};

// ModuleState::classes runs parallel to this table: Execute makes classes[i] from row i and
// RaiseResult looks a status up here to pick the same index. Each status may stand in one row
// only, and a status without a row is raised as the base class plotvane.Error.
const ErrorClass kErrorClasses[] = {
    {2, "UsageError", "ValueError", "An option the conversion does not take (exit status 2)."},
    {3, "FileMissingError", "FileNotFoundError", "The input does not exist (exit status 3)."},
    {4, "UnreadableError", "OSError", "The input cannot be opened or read (exit status 4)."},
    {5, "FolderError", "IsADirectoryError", "The input is a folder (exit status 5)."},
    {6, "NotADrawingError", "ValueError", "The input is neither a DXF nor a DWG file (exit status 6)."},
    {7, "ReleaseError", "ValueError", "A DWG release that is not read; R13 to R2018 are (exit status 7)."},
    {8, "DamagedDrawingError", "ValueError", "The drawing could not be read: damaged or cut short (exit status 8)."},
    {9, "NothingToDrawError", "ValueError", "The drawing, or the layers chosen, have nothing to draw (exit status 9)."},
    {10, "NoImageError", nullptr, "The image could not be made, for instance too large (exit status 10)."},
    {11, "WriteError", "OSError", "The output could not be written (exit status 11)."},
};
constexpr size_t kErrorClassCount = sizeof kErrorClasses / sizeof kErrorClasses[0];

// One of these belongs to each module object, not to the process. The Python objects in it are
// owned references, which Traverse shows to the garbage collector and Clear gives up; a new object
// member has to be added to both.
struct ModuleState {
    PyObject* error;
    PyObject* classes[kErrorClassCount];
    PyObject* jsonLoads;
    unsigned long mainThread;       // the interpreter's main thread, which sees signals
    ConversionThread* conversions;  // runs the main thread's conversions; made on first use
    bool converting;                // it runs one (a signal handler converting meanwhile runs its own here)
};

ModuleState* State(PyObject* module) { return static_cast<ModuleState*>(PyModule_GetState(module)); }

// Raises the error of a failed result: its class by status, its message, and
// the status as `status`.
PyObject* RaiseResult(PyObject* module, const PlotvaneResult& r) {
    ModuleState* st = State(module);
    PyObject* cls = st->error;
    for (size_t i = 0; i < kErrorClassCount; ++i)
        if (kErrorClasses[i].status == r.status) cls = st->classes[i];
    // If making the exception fails, the error raised by that attempt stays set and is what the
    // caller sees.
    PyObject* error = PyObject_CallFunction(cls, "s", r.message ? r.message : "");
    if (!error) return nullptr;
    PyObject* status = PyLong_FromLong(r.status);
    // PyErr_SetObject takes references of its own, so both locals are released below on every
    // path. When the status cannot be attached, the error from that step is left set instead.
    if (status && PyObject_SetAttrString(error, "status", status) == 0) PyErr_SetObject(cls, error);
    Py_XDECREF(status);
    Py_DECREF(error);
    return nullptr;
}

// A result freed on leaving scope.
struct Result {
    PlotvaneResult* r = nullptr;
    ~Result() { PlotvaneResultFree(r); }
};

// The arguments every conversion takes, checked before any work.
struct Arguments {
    PyObject* pathBytes = nullptr;  // the path as file-system bytes
    // Held for the whole conversion: the export keeps the caller's bytes in place while other
    // Python threads run.
    Py_buffer data{};
    bool hasData = false;
    std::vector<std::string> layers, hidden;
    // Views of the strings in layers and hidden, in the shape the C interface takes; they go stale
    // if those vectors change.
    std::vector<const char*> layerPointers, hiddenPointers;
    std::string background, layout, lineWeights, colors, format, output;
    bool hasLayers = false;
    PlotvaneOptions options;

    Arguments() { PlotvaneOptionsInit(&options); }
    // Touches Python objects, so it has to run with the interpreter lock held; Run and Info take
    // the lock back before they let it end.
    ~Arguments() {
        Py_XDECREF(pathBytes);
        if (hasData) PyBuffer_Release(&data);
    }
};

// width and height: an int, or None for none.
bool Size(PyObject* value, const char* name, int& out) {
    if (!value || value == Py_None) return true;
    // bool is a subclass of int in Python, so without the first test width=True would pass as 1
    // pixel.
    if (PyBool_Check(value) || !PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be an int or None, not %.100s", name, Py_TYPE(value)->tp_name);
        return false;
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (v == -1 && PyErr_Occurred()) return false;
    // The accepted range is 1 to 1073741824 (2 to the 30th), which fits an int, so the cast below
    // loses nothing. Numbers too large for a long long, of either sign, arrive here through
    // overflow.
    if (overflow || v < 1 || v > (1LL << 30)) {
        PyErr_Format(PyExc_ValueError, "%s must be a positive number of pixels", name);
        return false;
    }
    out = int(v);
    return true;
}

// A text option: str, or None for the default.
bool Text(PyObject* value, const char* name, std::string& out, bool& given) {
    given = false;
    if (!value || value == Py_None) return true;
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be a str or None, not %.100s", name, Py_TYPE(value)->tp_name);
        return false;
    }
    Py_ssize_t size = 0;
    // The buffer belongs to the str object and is not freed here. Text that has no UTF-8 form,
    // such as a lone surrogate, fails with the encoding error already set.
    const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size);
    if (!utf8) return false;
    // The options are C strings, which end at the first NUL: "a\0b" has size 3 but strlen 1, and
    // would silently become "a".
    if (std::strlen(utf8) != size_t(size)) {
        PyErr_Format(PyExc_ValueError, "%s must not hold a NUL character", name);
        return false;
    }
    out.assign(utf8, size_t(size));
    given = true;
    return true;
}

// Layer names: one str, or an iterable of str; None for none.
bool Names(PyObject* value, const char* name, std::vector<std::string>& out, std::vector<const char*>& pointers,
           bool& given) {
    given = false;
    if (!value || value == Py_None) return true;
    // A str is itself iterable, so it is taken first; otherwise "WALL" would turn into the four
    // layers W, A, L and L.
    if (PyUnicode_Check(value)) {
        std::string one;
        bool g;
        if (!Text(value, name, one, g)) return false;
        out.push_back(one);
    } else {
        PyObject* iterator = PyObject_GetIter(value);
        if (!iterator) {
            PyErr_Format(PyExc_TypeError, "%s must be a str, an iterable of str or None, not %.100s", name,
                         Py_TYPE(value)->tp_name);
            return false;
        }
        while (PyObject* item = PyIter_Next(iterator)) {
            std::string one;
            bool g;
            // Text lets None through as not given, so the item's type is tested first; a None
            // inside the list is an error.
            const bool ok = PyUnicode_Check(item) && Text(item, name, one, g);
            // Text may have raised a more exact error already, for a NUL say; that one is kept.
            if (!ok && !PyErr_Occurred())
                PyErr_Format(PyExc_TypeError, "%s must hold str items, not %.100s", name, Py_TYPE(item)->tp_name);
            Py_DECREF(item);
            if (!ok) {
                Py_DECREF(iterator);
                return false;
            }
            out.push_back(one);
        }
        Py_DECREF(iterator);
        // PyIter_Next returns nullptr both at the end and when the iterator raises; only the error
        // indicator tells the two apart.
        if (PyErr_Occurred()) return false;
    }
    // Taken only once every name is in the vector: a push_back that grows it moves the strings and
    // would leave earlier pointers dangling.
    for (const std::string& s : out) pointers.push_back(s.c_str());
    // An empty iterable also counts as given, with a count of 0.
    given = true;
    return true;
}

// The path (str, bytes or os.PathLike) or the data (a bytes-like object):
// exactly one of them.
bool Input(PyObject* path, PyObject* data, Arguments& a) {
    const bool hasPath = path && path != Py_None, hasData = data && data != Py_None;
    // Equal flags cover both mistakes at once: two inputs, or none.
    if (hasPath == hasData) {
        PyErr_SetString(PyExc_TypeError, hasPath ? "give either a path or data, not both" : "give a path or data");
        return false;
    }
    if (hasPath) {
        // Checked ahead of the converter so that a wrong type gets a message naming the argument.
        if (!PyUnicode_Check(path) && !PyBytes_Check(path) && !PyObject_HasAttrString(path, "__fspath__")) {
            PyErr_Format(PyExc_TypeError, "path must be a str, bytes or os.PathLike, not %.100s",
                         Py_TYPE(path)->tp_name);
            return false;
        }
        // Stores a new bytes reference that ~Arguments releases. The converter refuses embedded
        // NULs, so the bytes can later be passed on as a C string.
        return PyUnicode_FSConverter(path, &a.pathBytes) != 0;
    }
    // PyBUF_SIMPLE asks for one contiguous run of bytes. Whatever error the object raises is
    // replaced by the TypeError below, so a memoryview with gaps is reported the same way as an
    // int.
    if (PyUnicode_Check(data) || PyObject_GetBuffer(data, &a.data, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "data must be a bytes-like object, not %.100s", Py_TYPE(data)->tp_name);
        return false;
    }
    // Set only after the buffer was obtained, since ~Arguments releases it on this flag.
    a.hasData = true;
    return true;
}

// Checks the options shared by render() and save() and points a.options at the copies kept in a.
// An argument not given leaves its field at the default. The first wrong argument ends the check
// with its exception set.
bool Options(PyObject* width, PyObject* height, PyObject* layout, PyObject* layers, PyObject* hide,
             PyObject* background, PyObject* lineweights, PyObject* colors, Arguments& a) {
    PlotvaneOptions& o = a.options;
    bool given = false;
    if (!Size(width, "width", o.width) || !Size(height, "height", o.height)) return false;
    if (!Text(layout, "layout", a.layout, given)) return false;
    if (given) o.layout = a.layout.c_str();
    if (!Names(layers, "layers", a.layers, a.layerPointers, given)) return false;
    if (given) {
        o.layers = a.layerPointers.data();
        o.layerCount = a.layerPointers.size();
    }
    if (!Names(hide, "hide_layers", a.hidden, a.hiddenPointers, given)) return false;
    if (given) {
        o.hiddenLayers = a.hiddenPointers.data();
        o.hiddenLayerCount = a.hiddenPointers.size();
    }
    if (!Text(background, "background", a.background, given)) return false;
    if (given) o.background = a.background.c_str();
    if (!Text(lineweights, "lineweights", a.lineWeights, given)) return false;
    if (given) o.lineWeights = a.lineWeights.c_str();
    if (!Text(colors, "colors", a.colors, given)) return false;
    if (given) o.colors = a.colors.c_str();
    return true;
}

// How often the main thread looks for a signal while a conversion runs.
constexpr std::chrono::milliseconds kSignalSlice{50};

// Runs the conversion without the interpreter lock. On the main thread it
// runs on the module's conversion thread while this one calls
// PyErr_CheckSignals every slice: a signal whose handler raises (Ctrl-C,
// KeyboardInterrupt) cancels the conversion, which then stops, writes
// nothing and leaves the handler's exception set (nullptr returned).
PlotvaneResult* Run(PyObject* module, Arguments& a) {
    PlotvaneResult* r = nullptr;
    // Captures by reference, so Run must not return while the job may still be running. It runs
    // without the interpreter lock and therefore calls nothing that needs it.
    auto convert = [&a, &r] {
        if (a.hasData) r = PlotvaneConvertData(a.data.buf, size_t(a.data.len), &a.options);
        else r = PlotvaneConvert(PyBytes_AS_STRING(a.pathBytes), &a.options);
    };
    ModuleState* st = State(module);
    // Python handles signals on the main thread only, so other threads gain nothing from the
    // detour and convert in place. The second test covers a signal handler that calls render() or
    // save() from inside the wait below: ConversionThread takes one job at a time, and a second
    // Start would mix up the two.
    if (PyThread_get_thread_ident() != st->mainThread || st->converting) {
        Py_BEGIN_ALLOW_THREADS
        convert();
        Py_END_ALLOW_THREADS
        if (!r) PyErr_NoMemory();
        return r;
    }
    // The object is dropped, not deleted: its destructor would join a thread that does not exist
    // in this process.
    if (st->conversions && !st->conversions->Alive()) st->conversions = nullptr;  // forked: that thread is gone
    PlotvaneCancel* cancel = PlotvaneCancelCreate();
    // PyErr_NoMemory returns nullptr; the cast only fits the return type.
    if (!cancel) return reinterpret_cast<PlotvaneResult*>(PyErr_NoMemory());
    if (!st->conversions) {
        try {
            st->conversions = new ConversionThread;
        } catch (...) {
            PlotvaneCancelFree(cancel);
            PyErr_SetString(PyExc_RuntimeError, "no thread for the conversion");
            return nullptr;
        }
    }
    // Set before Start, because the job reads the options through its reference to a.
    a.options.cancel = cancel;
    ConversionThread& thread = *st->conversions;
    // Set while the interpreter lock is still held, before a handler or another thread can enter
    // Run.
    st->converting = true;
    thread.Start(convert);
    bool interrupted = false;
    for (;;) {
        bool done;
        // The lock is free during each slice, so other Python threads go on; it is taken back
        // before the signal check, which needs it.
        Py_BEGIN_ALLOW_THREADS
        done = thread.WaitFor(kSignalSlice);
        Py_END_ALLOW_THREADS
        if (done) break;
        // A handler that returns normally gives 0 and the conversion goes on. Once one has raised,
        // no further check is made, so its exception stays set, but the loop still waits for the
        // job to end, because the job is using a and r on this stack.
        if (!interrupted && PyErr_CheckSignals() != 0) {
            PlotvaneCancelSet(cancel);
            interrupted = true;
        }
    }
    st->converting = false;
    // Cleared so that the options do not keep a pointer to the handle freed next.
    a.options.cancel = nullptr;
    PlotvaneCancelFree(cancel);
    // The result is dropped even if the conversion managed to finish, since the handler's
    // exception is already set.
    if (interrupted) {
        PlotvaneResultFree(r);
        return nullptr;
    }
    // The conversion gave no result object at all, which is reported as lack of memory; ordinary
    // failures come as a result with a status.
    if (!r) PyErr_NoMemory();
    return r;
}

// The order has to match the format string and the variables in Render: the three names before "$"
// may be positional, the other seven are keyword-only.
const char* const kRenderKeywords[] = {"path",        "width",      "height", "data",   "layout", "layers",
                                       "hide_layers", "background", "lineweights", "colors", nullptr};

PyObject* Render(PyObject* module, PyObject* args, PyObject* kwargs) {
    // The parser stores borrowed references here and leaves nullptr for what was not given, which
    // the checks treat like None.
    PyObject *path = nullptr, *width = nullptr, *height = nullptr, *data = nullptr, *layout = nullptr,
             *layers = nullptr, *hide = nullptr, *background = nullptr, *lineweights = nullptr, *colors = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OOO$OOOOOOO:render", const_cast<char**>(kRenderKeywords), &path,
                                     &width, &height, &data, &layout, &layers, &hide, &background, &lineweights,
                                     &colors))
        return nullptr;
    Arguments a;
    if (!Input(path, data, a) || !Options(width, height, layout, layers, hide, background, lineweights, colors, a))
        return nullptr;
    // Frees the result on every return below, including a failed array allocation.
    Result result{Run(module, a)};
    if (!result.r) return nullptr;
    if (result.r->status != 0) return RaiseResult(module, *result.r);
    // Rows come first: an image 640 wide and 480 high gives the shape (480, 640, 3), 921600 bytes.
    // The copy relies on pixels packed without row padding, in the array's own order.
    npy_intp dims[3] = {result.r->height, result.r->width, 3};
    PyObject* array = PyArray_SimpleNew(3, dims, NPY_UINT8);
    if (!array) return nullptr;
    std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(array)), result.r->data, result.r->dataSize);
    return array;
}

const char* const kSaveKeywords[] = {"path",   "output",      "width",      "height",      "data",
                                     "format", "layout",      "layers",     "hide_layers", "background",
                                     "lineweights", "colors", nullptr};

// Works like Render, but the conversion writes the file itself and the call returns None.
PyObject* Save(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *path = nullptr, *output = nullptr, *width = nullptr, *height = nullptr, *data = nullptr,
             *format = nullptr, *layout = nullptr, *layers = nullptr, *hide = nullptr, *background = nullptr,
             *lineweights = nullptr, *colors = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|OOOO$OOOOOOOO:save", const_cast<char**>(kSaveKeywords), &path,
                                     &output, &width, &height, &data, &format, &layout, &layers, &hide, &background,
                                     &lineweights, &colors))
        return nullptr;
    Arguments a;
    if (!Input(path, data, a) || !Options(width, height, layout, layers, hide, background, lineweights, colors, a))
        return nullptr;
    // The parser cannot demand output, because it follows the optional path; save(data=b,
    // output="a.png") leaves path out. Hence the check by hand.
    if (!output || output == Py_None) {
        PyErr_SetString(PyExc_TypeError, "save() needs an output path");
        return nullptr;
    }
    PyObject* outputBytes = nullptr;
    if (!PyUnicode_FSConverter(output, &outputBytes)) return nullptr;
    // Copied into a, since options.output must stay valid after the bytes object is released.
    a.output.assign(PyBytes_AS_STRING(outputBytes), size_t(PyBytes_GET_SIZE(outputBytes)));
    Py_DECREF(outputBytes);
    a.options.output = a.output.c_str();
    bool given = false;
    if (!Text(format, "format", a.format, given)) return nullptr;
    if (given) a.options.format = a.format.c_str();
    Result result{Run(module, a)};
    if (!result.r) return nullptr;
    if (result.r->status != 0) return RaiseResult(module, *result.r);
    Py_RETURN_NONE;
}

const char* const kInfoKeywords[] = {"path", "data", nullptr};

// Runs on the calling thread whichever it is, with no cancel handle: the Python handler of a
// signal runs only after the reading has returned.
PyObject* Info(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *path = nullptr, *data = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$O:info", const_cast<char**>(kInfoKeywords), &path, &data))
        return nullptr;
    Arguments a;
    if (!Input(path, data, a)) return nullptr;
    PlotvaneResult* r = nullptr;
    Py_BEGIN_ALLOW_THREADS
    if (a.hasData) r = PlotvaneInfoData(a.data.buf, size_t(a.data.len));
    else r = PlotvaneInfo(PyBytes_AS_STRING(a.pathBytes));
    Py_END_ALLOW_THREADS
    Result result{r};
    if (!r) return PyErr_NoMemory();
    if (r->status != 0) return RaiseResult(module, *r);
    // The result's data is JSON text; "s#" passes it with its length, so no closing NUL is needed.
    // PY_SSIZE_T_CLEAN makes that length a Py_ssize_t, hence the cast.
    return PyObject_CallFunction(State(module)->jsonLoads, "s#", reinterpret_cast<const char*>(r->data),
                                 Py_ssize_t(r->dataSize));
}

PyDoc_STRVAR(kRenderDoc,
             "render(path=None, width=None, height=None, *, data=None, layout=None, layers=None,\n"
             "       hide_layers=None, background=None, lineweights=None, colors=None) -> numpy.ndarray\n\n"
             "Renders a DXF or DWG drawing, given by its path (str, bytes or os.PathLike) or as the\n"
             "bytes of the file (data=), into an array of shape (height, width, 3), uint8, RGB: the\n"
             "pixels the plotvane command writes for the same options. Without width and height the\n"
             "image is 1460 pixels wide; either one alone keeps the drawing's aspect. layers draws\n"
             "only the layers named (a str or an iterable of str, any case; None or empty: every\n"
             "layer), hide_layers leaves those out; background is a colour name or #rrggbb (white by\n"
             "default); layout names a layout (model space by default); lineweights is 'on' or 'off'\n"
             "(as the drawing says by default); colors is 'as-is', 'mono' or 'gray'.\n"
             "Raises TypeError or ValueError for wrong arguments before any work, and a subclass of\n"
             "plotvane.Error when the drawing cannot be converted. Runs without the GIL.");
PyDoc_STRVAR(kSaveDoc,
             "save(path=None, output, width=None, height=None, *, data=None, format=None, **options)\n\n"
             "Converts the drawing into the file `output`, in the format its extension names or\n"
             "`format` gives ('png', 'bmp', 'jpeg', 'tiff', 'webp', 'svg', 'pdf'), with the options of\n"
             "render(). The file is replaced only when it was written completely.");
PyDoc_STRVAR(kInfoDoc,
             "info(path=None, *, data=None) -> dict\n\n"
             "What the drawing holds, as `plotvane --info --json` prints it: release, extents, units,\n"
             "layers, layouts, blocks, counts of entities by kind, kinds not drawn.");

// Functions with keywords take three arguments where PyCFunction has two; METH_KEYWORDS tells
// Python to call them with three. The step through void (*)() keeps compilers from warning about
// the mismatch.
PyMethodDef kMethods[] = {
    {"render", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Render)), METH_VARARGS | METH_KEYWORDS,
     kRenderDoc},
    {"save", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Save)), METH_VARARGS | METH_KEYWORDS,
     kSaveDoc},
    {"info", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Info)), METH_VARARGS | METH_KEYWORDS,
     kInfoDoc},
    {nullptr, nullptr, 0, nullptr},
};

// Fills the state of a freshly created module. Each failure returns -1 with an exception set,
// which makes the import fail.
int Execute(PyObject* module) {
    ModuleState* st = State(module);
    st->error = PyErr_NewExceptionWithDoc("plotvane.Error",
                                          "A drawing that could not be converted. `status` is the exit status the "
                                          "plotvane command gives the same failure; the message is the command's.",
                                          nullptr, nullptr);
    // PyModule_AddObjectRef adds a reference of its own, so the state keeps the one it got from
    // the creation.
    if (!st->error || PyModule_AddObjectRef(module, "Error", st->error) < 0) return -1;
    PyObject* builtins = PyEval_GetBuiltins();
    for (size_t i = 0; i < kErrorClassCount; ++i) {
        const ErrorClass& c = kErrorClasses[i];
        // Borrowed from the builtins; a name not found there gives nullptr and the class derives
        // from plotvane.Error alone.
        PyObject* builtin = c.builtin ? PyDict_GetItemString(builtins, c.builtin) : nullptr;
        // Two bases let callers catch either way: FileMissingError is caught by plotvane.Error and
        // by FileNotFoundError.
        PyObject* bases = builtin ? PyTuple_Pack(2, st->error, builtin) : PyTuple_Pack(1, st->error);
        if (!bases) return -1;
        const std::string name = std::string("plotvane.") + c.name;
        st->classes[i] = PyErr_NewExceptionWithDoc(name.c_str(), c.doc, bases, nullptr);
        Py_DECREF(bases);
        if (!st->classes[i] || PyModule_AddObjectRef(module, c.name, st->classes[i]) < 0) return -1;
    }
    PyObject* json = PyImport_ImportModule("json");
    if (!json) return -1;
    st->jsonLoads = PyObject_GetAttrString(json, "loads");
    Py_DECREF(json);
    if (!st->jsonLoads) return -1;
    PyObject* threading = PyImport_ImportModule("threading");
    // Asks threading for the main thread, because the import itself may happen on another one.
    // Each step is skipped after a failed one, and the error is picked up once below, after the
    // references are released.
    PyObject* main = threading ? PyObject_CallMethod(threading, "main_thread", nullptr) : nullptr;
    PyObject* ident = main ? PyObject_GetAttrString(main, "ident") : nullptr;
    st->mainThread = ident ? PyLong_AsUnsignedLong(ident) : 0;
    Py_XDECREF(ident);
    Py_XDECREF(main);
    Py_XDECREF(threading);
    if (PyErr_Occurred()) return -1;
    st->conversions = nullptr;
    st->converting = false;
    return 0;
}

// Shows the collector the references held in C memory; without it a cycle through the exception
// classes could not be found.
int Traverse(PyObject* module, visitproc visit, void* arg) {
    ModuleState* st = State(module);
    Py_VISIT(st->error);
    for (PyObject* c : st->classes) Py_VISIT(c);
    Py_VISIT(st->jsonLoads);
    return 0;
}

// May run twice, once from the collector and again from Free: Py_CLEAR leaves nullptr behind, and
// the loop takes each element by reference so that the array itself is reset.
int Clear(PyObject* module) {
    ModuleState* st = State(module);
    Py_CLEAR(st->error);
    for (PyObject*& c : st->classes) Py_CLEAR(c);
    Py_CLEAR(st->jsonLoads);
    return 0;
}

void Free(void* module) {
    Clear(static_cast<PyObject*>(module));
    ModuleState* st = State(static_cast<PyObject*>(module));
    // Deleting joins the thread, which is possible only in the process that started it; a forked
    // child just lets go of the pointer.
    if (st && st->conversions && st->conversions->Alive()) delete st->conversions;
    if (st) st->conversions = nullptr;
}

// Initialisation in two phases: PyInit_plotvane hands over the definition, and Python then creates
// the module and runs Execute on it.
PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(Execute)}, {0, nullptr}};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "plotvane",
    "Renders DXF and DWG drawings (R13 to R2018) into NumPy arrays and image or vector files,\n"
    "and reads what they hold, with the plotvane command's options, messages and exit statuses.",
    sizeof(ModuleState),
    kMethods,
    kSlots,
    Traverse,
    Clear,
    Free,
};

}  // namespace

PyMODINIT_FUNC PyInit_plotvane() {
    // Fills the table through which the NumPy C calls go, so it has to come before any array is
    // made. On failure the macro itself returns from this function with an exception set.
    import_array();
    return PyModuleDef_Init(&kModule);
}
