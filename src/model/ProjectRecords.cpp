#include "model/ProjectRecords.h"

#include "model/AppState.h"
#include "model/NamedValues.h"
#include "model/ProjectFile.h"
#include "model/Records.h"
#include "model/VbError.h"

#include <QBuffer>

#include <utility>

namespace {

// Reading the project file goes on after it has run out: the file is closed
// and the statement's remaining reads are skipped, so the variables keep the
// values of the previous read. The next read from the closed file fails.
template <class F>
void readStatement(RecordReader& file, F&& f)
{
    try {
        f();
    } catch (const VbError& e) {
        if (e.number() != Err::InputPastEnd)
            throw;
        file.close();
    }
}

void addMotorObjects(Collection<ObjectPtr>& objects, int port)
{
    const QString letter(QChar(QLatin1Char('A').unicode() + port));
    AddNamedValue(objects, QStringLiteral("Motor state ") + letter, OperandSource::MotorStatus, 192, Integer(port));
    AddNamedValue(objects, QStringLiteral("Motor direction ") + letter, OperandSource::MotorStatus, 8, Integer(port));
    AddNamedValue(objects, QStringLiteral("Motor speed ") + letter, OperandSource::MotorStatus, 7, Integer(port));
}

// The name of a sensor's value object: its purpose, or else its type word
// with the port number after a blank ("Touch sensor  1").
QString sensorValueName(const clsSensor& sensor, int port)
{
    return sensor.Purpose.isEmpty() ? SensorValueName(sensor.SensorType(), port) : sensor.Purpose;
}

void addSensorObjects(Collection<ObjectPtr>& objects, const clsSensor& sensor, int port)
{
    AddNamedValue(objects, sensorValueName(sensor, port), OperandSource::SensorValue, 0, Integer(port));
    AddSensorStatusObjects(objects, port);
}

// The project file's records, one reading after the other, into the content.
class ProjectFileReader {
public:
    ProjectFileReader(RecordReader& file, ProjectContent& project) : file(file), p(project) {}

    void typeAndSlot()
    {
        readStatement(file, [&] { p.ProjectType = ProjectTypeOfNumber(file.integerField()); });
        BuildBuiltInObjects(p.ObjectList, p.ProjectType);
        readStatement(file, [&] { p.ProgramNumber = file.integerField(); });
    }

    void motors()
    {
        for (int port = 0; port <= 2; ++port) {
            readStatement(file, [&] { f[0] = file.line(); });
            SplitProjectLine(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
            clsMotor& motor = *p.Motors[size_t(port)];
            motor.MotorDirection = vb::CLng(f[0]);
            motor.MotorPort = vb::CLng(f[1]);
            motor.MotorStartState = vb::CLng(f[2]);
            motor.setMotorType(vb::CLng(f[3]));
            motor.Power = vb::CInt(f[4]);
            motor.Purpose = f[5];
            motor.MotorFwdMeening = f[6];
            motor.MotorRwdMeening = f[7];
            if (vb::CLng(f[3]) != 0)
                addMotorObjects(p.ObjectList, port);
        }
    }

    void sensors()
    {
        for (int port = 0; port <= 2; ++port) {
            readStatement(file, [&] { f[0] = file.line(); });
            SplitProjectLine(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
            clsSensor& sensor = *p.Sensors[size_t(port)];
            sensor.Dark = vb::CInt(f[0]);
            sensor.setSensorType(vb::CLng(f[3]));
            sensor.SensorMode = vb::CLng(f[1]);
            sensor.SensorPort = vb::CLng(f[2]);
            // The purpose names the sensor's value object, so it is stored first.
            sensor.Purpose = f[4];
            if (vb::CLng(f[3]) != 0)
                addSensorObjects(p.ObjectList, sensor, port);
        }
    }

    // Named values up to "EndVarDef"; the last one read (the end's own) is
    // the one returned.
    ObjectPtr namedValues()
    {
        ObjectPtr o = namedValue();
        while (!vb::SameText(o->Name, "EndVarDef")) {
            p.ObjectList.Add(o, o->Name);
            if (o->Source == OperandSource::Variable) {
                auto def = std::make_shared<clsObject>();
                def->Name = o->Name;
                def->Number = o->Number;
                def->Value = o->Value;
                def->Source = o->Source;
                p.VariableDefs.Add(def, def->Name);
            }
            o = namedValue();
        }
        return o;
    }

    // Tasks up to "EndTaskDef", numbered by their place in the file.
    void tasks()
    {
        for (;;) {
            moduleRecord();
            if (vb::SameText(name, "EndTaskDef"))
                break;
            auto task = std::make_shared<clsTask>();
            task->Name = name;
            task->mNumber = Integer(p.TaskList.Count() + 1);
            task->ModulType = ModuleKind::Task;
            p.TaskList.Add(task, task->Name);
        }
    }

    // Subs up to "EndSubDef" (as written, letter case counting, so that a
    // sub named "endsubdef" is kept) or the end of the file.
    void subs()
    {
        const QString endOfSubs = QStringLiteral("EndSubDef");
        while (name != endOfSubs && !file.atEnd()) {
            moduleRecord();
            auto sub = std::make_shared<clsSub>();
            sub->Name = name;
            sub->ModulType = ModuleKind::Sub;
            sub->mNumber = Integer(p.SubList.Count() + 1);
            if (!name.isEmpty() && name != endOfSubs)
                p.SubList.Add(sub, sub->Name);
        }
    }

private:
    // A record that the file no longer gives leaves the fields of the one
    // before, as every reading of a statement does.
    ObjectPtr namedValue()
    {
        readStatement(file, [&] {
            name = file.textField();
            number = file.integerField();
            value = file.field();
            source = file.integerField();
        });
        auto object = std::make_shared<clsObject>();
        clsObject& o = *object;
        o.Name = name;
        o.Number = number;
        o.Source = source;
        if (source == OperandSource::NamedRange) {
            const QString text = value.toString();
            const qsizetype cut = text.indexOf(QLatin1Char('_'));
            if (cut < 0)
                raiseError(Err::InvalidCall);
            o.Value = vb::CLng(text.left(cut));
            o.AuxValue = vb::CLng(text.mid(cut + 1));
        } else {
            o.Value = value.isEmpty() ? 0 : value.toLong();
        }
        return object;
    }

    void moduleRecord()
    {
        readStatement(file, [&] {
            name = file.textField();
            file.field();
        });
    }

    RecordReader& file;
    ProjectContent& p;
    QString f[8];
    QString name;
    Integer number = 0;
    Variant value;
    Integer source = 0;
};
}  // namespace

ObjectPtr ReadProjectRecords(RecordReader& file, ProjectContent& project)
{
    ProjectFileReader reader(file, project);
    reader.typeAndSlot();
    reader.motors();
    reader.sensors();
    ObjectPtr last = reader.namedValues();
    reader.tasks();
    reader.subs();
    return last;
}

void WriteProjectRecords(RecordWriter& file)
{
    AppState& app = App();
    const clsRcx& rcx = app.RcxSetup();
    file.number(ProjectTypeNumber(app.ProjectType())).endRecord();
    file.number(rcx.ProgramNumber).endRecord();
    for (int port = 0; port <= 2; ++port) {
        const clsMotor& m = rcx.PortMotor(port);
        file.number(m.MotorDirection)
            .number(m.MotorPort)
            .number(m.MotorStartState)
            .number(m.MotorType())
            .number(m.Power)
            .text(m.Purpose)
            .text(m.MotorFwdMeening)
            .text(m.MotorRwdMeening)
            .endRecord();
    }
    for (int port = 0; port <= 2; ++port) {
        const clsSensor& s = rcx.PortSensor(port);
        file.number(s.Dark)
            .number(s.SensorMode)
            .number(s.SensorPort)
            .number(s.SensorType())
            .text(s.Purpose)
            .endRecord();
    }
    for (const auto& e : app.ObjectList()) {
        const clsObject& o = *e.item;
        if (o.Source == OperandSource::UserConstant)
            file.text(o.Name).number(o.Number).number(o.Value).number(o.Source).endRecord();
    }
    for (const auto& e : app.ObjectList()) {
        const clsObject& o = *e.item;
        if (o.Source == OperandSource::NamedRange)
            file.text(o.Name)
                .number(o.Number)
                .text(QString::number(o.Value) + QLatin1Char('_') + QString::number(o.AuxValue))
                .number(o.Source)
                .endRecord();
    }
    for (const auto& e : app.VariableDefs()) {
        const clsObject& o = *e.item;
        file.text(o.Name).number(o.Number).number(o.Value).number(o.Source).endRecord();
    }
    file.text(QStringLiteral("EndVarDef")).number(0).number(0).number(0).endRecord();
    for (const auto& e : app.TaskList())
        file.text(e.item->Name).number(e.item->mNumber).endRecord();
    file.text(QStringLiteral("EndTaskDef")).number(0).endRecord();
    for (const auto& e : app.SubList())
        file.text(e.item->Name).number(e.item->mNumber).endRecord();
    file.text(QStringLiteral("EndSubDef")).number(0).endRecord();
}

QByteArray ProjectFileText()
{
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    RecordWriter file(&text);
    WriteProjectRecords(file);
    return text.data();
}

void SplitProjectLine(QString& line, QString& f2, QString& f3, QString& f4, QString& f5, QString& f6,
                      QString& f7, QString& f8)
{
    QString fields[8];
    int current = 0;
    for (const QChar c : std::as_const(line)) {
        if (c == QLatin1Char(',')) {
            ++current;
            continue;
        }
        if (current > 7)
            raiseError(Err::SubscriptOutOfRange);
        fields[current].append(c == QLatin1Char('"') ? QLatin1Char(' ') : c);
    }
    // Only blanks are trimmed, as the file's own blanks are.
    QString* out[8] = {&line, &f2, &f3, &f4, &f5, &f6, &f7, &f8};
    for (int i = 0; i < 8; ++i)
        *out[i] = vb::Trim(fields[i]);
}
