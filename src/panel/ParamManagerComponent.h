#pragma once

class Parameter;

/** A control bound to one parameter of the parameter manager; the editor finds a control's
    parameter through this interface. */
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    /** Binds the control; the parameter is not owned (the parameter manager owns it). */
    virtual void setParameterInfo (Parameter* p, int index)
    {
        parameter = p;
        parameterIndex = index;
    }

    Parameter* getParameter() const noexcept { return parameter; }
    int getParameterIndex() const noexcept { return parameterIndex; }

protected:
    Parameter* parameter = nullptr;
    int parameterIndex = -1;
};
