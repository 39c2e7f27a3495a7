// Writes and reads the game's save files with the platform's own BinaryFormatter, so the game's
// reader and writer can be checked against it. Values travel as plain text, one field a line:
//
//   achievements                      levels CAPACITY VERSION [shared]
//   NAME VALUE   (30 lines)           LEVEL GREEN LOSE ENABLE DROPS DATE WORLD HINT HIDDEN  (a line each)
//
// Booleans are 0/1, floats their 32 bits as an unsigned integer, dates their raw 64-bit value,
// strings "~" when absent or "=" followed by the UTF-8 bytes in hex. "shared" makes equal world
// names one string object, as after loading a file that shares them.
//
//   mono SaveFixture.exe write OUT TEXTFILE
//   mono SaveFixture.exe read IN          (prints the text)
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class SaveFixture
{
    const BindingFlags Private = BindingFlags.NonPublic | BindingFlags.Instance;

    static FieldInfo DateField()
    {
        return typeof(DateTime).GetField("_dateData", Private) ?? typeof(DateTime).GetField("dateData", Private);
    }

    static ulong RawDate(DateTime d) { return (ulong)DateField().GetValue(d); }

    static DateTime DateFromRaw(ulong raw)
    {
        object boxed = new DateTime(0);
        DateField().SetValue(boxed, raw);
        return (DateTime)boxed;
    }

    static string Str(string s)
    {
        if (s == null) return "~";
        return "=" + BitConverter.ToString(Encoding.UTF8.GetBytes(s)).Replace("-", "");
    }

    static string ParseStr(string t)
    {
        if (t == "~") return null;
        string hex = t.Substring(1);
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; i++) bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return new string(Encoding.UTF8.GetString(bytes).ToCharArray());  // always a fresh object
    }

    static FieldInfo[] AchievmentFields()
    {
        return typeof(AchievmentSaveCls).GetFields().OrderBy(f => f.MetadataToken).ToArray();
    }

    static string Value(object v)
    {
        if (v is bool) return (bool)v ? "1" : "0";
        if (v is float) return BitConverter.ToUInt32(BitConverter.GetBytes((float)v), 0).ToString();
        if (v is int) return ((int)v).ToString();
        return Str((string)v);
    }

    static object Parse(Type t, string s)
    {
        if (t == typeof(bool)) return s == "1";
        if (t == typeof(float)) return BitConverter.ToSingle(BitConverter.GetBytes(uint.Parse(s)), 0);
        if (t == typeof(int)) return int.Parse(s);
        return ParseStr(s);
    }

    static object Build(string[] lines)
    {
        string[] head = lines[0].Split(' ');
        if (head[0] == "achievements")
        {
            var a = new AchievmentSaveCls();
            foreach (string line in lines.Skip(1))
            {
                string[] p = line.Split(' ');
                FieldInfo f = typeof(AchievmentSaveCls).GetField(p[0]);
                f.SetValue(a, Parse(f.FieldType, p[1]));
            }
            return a;
        }
        int capacity = int.Parse(head[1]);
        bool shared = head.Length > 3 && head[3] == "shared";
        var names = new Dictionary<string, string>();
        var list = new List<LevelSaveInfoCls>(capacity);
        foreach (string line in lines.Skip(1))
        {
            string[] p = line.Split(' ');
            string world = ParseStr(p[6]);
            if (shared && world != null)
            {
                if (names.ContainsKey(world)) world = names[world]; else names[world] = world;
            }
            var r = new LevelSaveInfoCls(int.Parse(p[0]), world);
            r.GreenCount = int.Parse(p[1]);
            r.LoseCount = int.Parse(p[2]);
            r.IsEnable = p[3] == "1";
            r.MostDropsRemainingWhenWinning = int.Parse(p[4]);
            r.LastWinDate = DateFromRaw(ulong.Parse(p[5]));
            r.HintEnabled = p[7] == "1";
            r.HiddenBlockFound = p[8] == "1";
            list.Add(r);
        }
        typeof(List<LevelSaveInfoCls>).GetField("_version", Private).SetValue(list, int.Parse(head[2]));
        return list;
    }

    static string Print(object root)
    {
        var o = new StringBuilder();
        var a = root as AchievmentSaveCls;
        if (a != null)
        {
            o.Append("achievements\n");
            foreach (FieldInfo f in AchievmentFields()) o.Append(f.Name + " " + Value(f.GetValue(a)) + "\n");
            return o.ToString();
        }
        var list = (List<LevelSaveInfoCls>)root;
        int version = (int)typeof(List<LevelSaveInfoCls>).GetField("_version", Private).GetValue(list);
        o.Append("levels " + list.Capacity + " " + version + "\n");
        foreach (var r in list)
        {
            o.Append(string.Join(" ", new string[] {
                r.LevelNumber.ToString(), r.GreenCount.ToString(), r.LoseCount.ToString(),
                r.IsEnable ? "1" : "0", r.MostDropsRemainingWhenWinning.ToString(),
                RawDate(r.LastWinDate).ToString(), Str(r.WorldName),
                r.HintEnabled ? "1" : "0", r.HiddenBlockFound ? "1" : "0" }) + "\n");
        }
        return o.ToString();
    }

    static int Main(string[] args)
    {
        try
        {
            var formatter = new BinaryFormatter();
            if (args.Length == 3 && args[0] == "write")
            {
                string[] lines = File.ReadAllText(args[2]).Split('\n').Where(l => l.Length > 0).ToArray();
                using (var f = File.Create(args[1])) formatter.Serialize(f, Build(lines));
                return 0;
            }
            if (args.Length == 2 && args[0] == "read")
            {
                object root;
                using (var f = File.OpenRead(args[1])) root = formatter.Deserialize(f);
                Console.Out.Write(Print(root));
                return 0;
            }
            Console.Error.WriteLine("usage: SaveFixture.exe write OUT TEXTFILE | read IN");
            return 1;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("SaveFixture: " + e.GetType().Name + ": " + e.Message);
            return 3;
        }
    }
}
